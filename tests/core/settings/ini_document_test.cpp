#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace harukopier::settings {
namespace {

using namespace std::string_literals;

// Shift-JIS bytes of the texts used below (表 ソ 能 end in 0x5C, ア ends in 'A').
constexpr std::string_view kSjisHyou = "\x95\x5c";  // 表
constexpr std::string_view kSjisSo = "\x83\x5c";    // ソ
constexpr std::string_view kSjisNou = "\x94\x5c";   // 能
constexpr std::string_view kSjisA = "\x83\x41";     // ア
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (auto part : parts) {
        text += part;
    }
    return text;
}

TEST(IniDocumentTest, UntouchedBytesSerialiseExactly) {
    const std::string inputs[] = {
        "",
        "\r",
        "\n\n\r\r\n",
        std::string(kBom),
        Cat({kBom, "[a]\r\nk=v"}),
        "[a]\r\nk = v \r\n; note\r\n\r\n[b\r\n\t\tx\r\n",
        "no sections at all\n=\n==\n[]\n[",
        "\0\0\xff\xfe\x83"s,
        Cat({"[", kSjisHyou, "]\r\n", kSjisSo, "=", kSjisNou, "\r\n"}),
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(IniDocument::Parse(input).Serialize(), input);
    }
}

TEST(IniDocumentTest, ReadsFollowTheIniSyntax) {
    struct Case {
        std::string file;
        std::string_view section;
        std::string_view key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"[S]\r\nk=v\r\n", "S", "k", "v"},
        {" \t[ S ] trailing words\r\n\t k \t=  v w \t\r\n", "S", "k", "v w"},
        {"[s]\r\nK=v", "S", "k", "v"},
        {"[KobexProf A]\r\nYEAR=2004\r\n", "KobexProf A", "yEar", "2004"},
        {"[S]\r\n;k=v\r\n", "S", "k", std::nullopt},
        {"[S]\r\n  ; k=v\r\n", "S", "k", std::nullopt},
        {"[S]\r\nk\r\n", "S", "k", std::nullopt},
        {"k=v\r\n[S]\r\n", "S", "k", std::nullopt},
        {"[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"[S]\r\nk=\r\n", "S", "k", ""},
        {"[S]\r\nk=   \r\n", "S", "k", ""},
        {"[S]]\r\nk=v\r\n", "S]", "k", "v"},
        {"[S\r\nk=v\r\n", "S", "k", std::nullopt},
        {"[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        {"[S]\r\nk=1\r\n[s]\r\nj=3\r\n", "S", "j", std::nullopt},
        {"[S]\rk=cr\r", "S", "k", "cr"},
        {"[S]\nk=lf", "S", "k", "lf"},
        {"[S]\r\nk=C:\\dir\\file????D:\\x\r\n", "S", "k", "C:\\dir\\file????D:\\x"},
        // Shift-JIS names and values, compared as characters.
        {Cat({"[", kSjisHyou, "]\r\n", kSjisSo, "=", kSjisNou, "\r\n"}), "表", "ソ", "能"},
        {Cat({"[S]\r\n", kSjisA, "=1\r\n"}), "S", "ア", "1"},
        {Cat({"[S]\r\n", kSjisA, "=1\r\n"}), "S", "ヂ", std::nullopt},  // 0x83 0x61: trail 'a'
        {"[\x81]\r\nk=v\r\n", "‐", "k", std::nullopt},                  // ']' is a trail byte
        {"[\x81]]\r\nk=v\r\n", "‐", "k", "v"},
        // ゾ is 0x83 0x5D: a comment after the header must not move its end.
        {"[S] ; \x83\x5d\r\nk=v\r\n", "S", "k", "v"},
        {"[S]\r\n[\x81]\r\nk=v\r\n", "S", "k", "v"},
        // A value that is not text in the file's encoding reads as absent.
        {"[S]\r\nk=C:\\\x83", "S", "k", std::nullopt},
        // UTF-8 with the byte-order mark, and without it when every byte is UTF-8.
        {Cat({kBom, "[S]\r\nk=zoé 🎉\r\n"}), "S", "k", "zoé 🎉"},
        {Cat({kBom, "[S]\r\nk=\x95\x5c\r\n"}), "S", "k", std::nullopt},
        {"[表]\r\nソ=C:\\能\\\r\n", "表", "ソ", "C:\\能\\"},
        {"[S]\r\nk=zoé\r\nj=\x83\x41\r\n", "S", "j", "ア"},  // not all UTF-8: Shift-JIS
    };
    for (const auto& c : cases) {
        const auto doc = IniDocument::Parse(c.file);
        EXPECT_EQ(doc.GetString(c.section, c.key), c.expected) << c.file;
    }
    // The undecodable value is still a key: integer reads and rewrites find it.
    EXPECT_TRUE(IniDocument::Parse("[S]\r\nk=12\x83").HasKey("S", "k"));
    EXPECT_EQ(IniDocument::Parse("[S]\r\nk=12\x83").GetInt("S", "k"), 12);
}

TEST(IniDocumentTest, AValueThatDoesNotDecodeIsShownAsFarAsItDecodesAndKeptWhenWrittenBack) {
    struct Case {
        std::string file;
        std::string shown;
    };
    const Case cases[] = {
        {Cat({"[S]\r\nk=C:\\", kSjisSo, "\\\x83\r\n"}), "C:\\ソ\\\uFFFD"},  // cut-off character
        {Cat({"[S]\r\nk=", kSjisA, "\x83\x20x\r\n"}), "ア\uFFFD x"},        // no second byte
        {Cat({kBom, "[S]\r\nk=zo\xC3\r\n"}), "zo\uFFFD"},
        {Cat({kBom, "[S]\r\nk=", kSjisHyou, "é\r\n"}), "\uFFFD\\é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto doc = IniDocument::Parse(c.file);
        ASSERT_EQ(doc.GetString("S", "k"), std::nullopt);
        EXPECT_EQ(doc.GetEditableString("S", "k"), c.shown);

        ASSERT_TRUE(doc.Set("S", "k", c.shown).ok());
        EXPECT_EQ(doc.Serialize(), c.file) << "written back as shown, the bytes stay";
        ASSERT_TRUE(doc.Set("S", "k", "C:\\新\\").ok());
        EXPECT_EQ(doc.GetString("S", "k"), "C:\\新\\") << "any other text replaces them";
    }
    // A value that decodes is shown as it reads; an absent key is absent.
    const auto doc = IniDocument::Parse(Cat({"[S]\r\nk=", kSjisNou, "\r\n"}));
    EXPECT_EQ(doc.GetEditableString("S", "k"), "能");
    EXPECT_EQ(doc.GetEditableString("S", "absent"), std::nullopt);
}

// A file without the mark that is UTF-8 (as Notepad saves it) is read as UTF-8
// and written by the rule of every file without the mark.
TEST(IniDocumentTest, UnmarkedUtf8BecomesShiftJisWhereEverythingFitsElseGetsTheMark) {
    struct Case {
        const char* name;
        std::string before;
        std::string_view value;
        std::string after;
    };
    const Case cases[] = {
        {"everything fits", "; メモ\r\n[S]\r\nk=表\n", "ソ",
         Cat({"; \x83\x81\x83\x82\r\n[S]\r\nk=", kSjisSo, "\n"})},
        {"the new value does not fit", "[S]\r\nk=表\r\n", "é", Cat({kBom, "[S]\r\nk=é\r\n"})},
        {"a kept line does not fit", "[S]\r\nk=表\r\nj=é\r\n", "1", Cat({kBom, "[S]\r\nk=1\r\nj=é\r\n"})},
        // ﾃｽ is 0xC3 0xBD in Shift-JIS, which is UTF-8 for ý.
        {"its Shift-JIS would read as UTF-8", "[S]\r\nk=ﾃｽ\r\n", "1", Cat({kBom, "[S]\r\nk=1\r\n"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = IniDocument::Parse(c.before);
        ASSERT_EQ(doc.encoding(), IniEncoding::Utf8);
        ASSERT_FALSE(doc.byteOrderMark());
        ASSERT_TRUE(doc.Set("S", "k", c.value).ok());
        EXPECT_EQ(doc.Serialize(), c.after);
        const auto reread = IniDocument::Parse(doc.Serialize());
        EXPECT_EQ(reread.GetString("S", "k"), std::string(c.value));
        EXPECT_EQ(reread.Serialize(), c.after);
    }
}

// Mended fault: one Shift-JIS line in a UTF-8 file without the mark (a comment
// pasted in) made the whole file read as Shift-JIS, every Japanese name and
// value as garbage.
TEST(IniDocumentTest, AFileWithoutTheMarkIsReadLineByLine) {
    struct Case {
        const char* name;
        std::string file;
        std::string_view section, key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a UTF-8 value beside a Shift-JIS comment", Cat({"; ", kSjisHyou, "\r\n[S]\r\nk=C:\\写真\\\r\n"}),
         "S", "k", "C:\\写真\\"},
        {"a UTF-8 section name beside a Shift-JIS value", Cat({"[写真]\r\nk=1\r\nj=", kSjisA, "\r\n"}),
         "写真", "k", "1"},
        {"the Shift-JIS value beside it", Cat({"[写真]\r\nk=1\r\nj=", kSjisA, "\r\n"}), "写真", "j", "ア"},
        {"a UTF-8 key name", Cat({"; ", kSjisSo, "\r\n[S]\r\n控え=D:\\\r\n"}), "S", "控え", "D:\\"},
        // ゾ is 0x83 0x5D: in a Shift-JIS header the last ']' is still found as a character.
        {"a Shift-JIS header beside UTF-8 lines", "; 写真\r\n[\x83\x5d]\r\nk=v\r\n", "ゾ", "k", "v"},
        // ﾃｽ (0xC3 0xBD) is also UTF-8 for ý: a line of two-byte characters alone
        // stays Shift-JIS unless every line of the file is UTF-8.
        {"half-width katakana beside Shift-JIS kanji",
         Cat({"; ", kSjisNou, "\r\n[S]\r\nk=D:\\\xC3\xBD\\\r\n"}), "S", "k", "D:\\ﾃｽ\\"},
        {"a line that is neither stays unreadable", Cat({"; 写真\r\n[S]\r\nk=C:\\", kSjisSo, "\x83\r\n"}),
         "S", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = IniDocument::Parse(c.file);
        EXPECT_EQ(doc.GetString(c.section, c.key), c.expected);
        EXPECT_EQ(doc.Serialize(), c.file);
    }
}

// Mended fault: saving a course without a change encoded its paths again, and
// code page 932 does not always give back the bytes it read: 﨑 stored as 0xED
// 0x95 (an NEC-selected IBM extension) was written as 0xFA 0xB1, and a UTF-8 line
// read as Shift-JIS was rewritten as the garbage it read as.
TEST(IniDocumentTest, AKeySetToTheTextItReadsAsKeepsItsBytes) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;  // what the value reads as
    };
    const Case cases[] = {
        {"NEC-selected IBM extension 﨑", "[S]\r\nk=C:\\\x8e\x52\xed\x95\\\r\n", "C:\\山﨑\\"},
        {"NEC-selected IBM extension 髙", "[S]\r\nk=\xee\xe0\x8b\xb4\r\n", "髙橋"},
        {"NEC-selected IBM extension ￢", "[S]\r\nk=\xee\xf9\r\n", "￢"},
        {"NEC row 13 ∵", "[S]\r\nk=\x87\x9a\r\n", "∵"},
        {"a UTF-8 line in a file with a Shift-JIS line",
         Cat({"; ", kSjisHyou, "\r\n[S]\r\nk=C:\\山﨑\\\r\n"}), "C:\\山﨑\\"},
        {"blanks around the equals sign", "[S]\r\n  k = 1 \r\n", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = IniDocument::Parse(c.file);
        EXPECT_EQ(doc.GetString("S", "k"), c.text);
        ASSERT_TRUE(doc.Set("S", "k", c.text).ok());
        EXPECT_EQ(doc.Serialize(), c.file) << "set to the text it reads as, the bytes stay";
        ASSERT_TRUE(doc.Set("S", "k", "C:\\新\\").ok());
        EXPECT_EQ(IniDocument::Parse(doc.Serialize()).GetString("S", "k"), "C:\\新\\")
            << "any other text replaces them";
    }
}

TEST(IniDocumentTest, IntegersAreTheSignedDecimalNumberAtTheStart) {
    struct Case {
        std::string_view stored;
        int expected;
    };
    const Case cases[] = {
        {"1", 1},       {"07", 7},
        {"x1", 0},      {"", 0},
        {"  42  ", 42}, {"-5 hours", -5},
        {"+3", 3},      {"2147483648", INT_MAX},
        {"0x10", 0},    {"-2147483648", INT_MIN},
        {"1e3", 1},     {"\x83\x41", 0},
    };
    for (const auto& c : cases) {
        const auto doc = IniDocument::Parse("[S]\r\nk=" + std::string(c.stored) + "\r\n");
        EXPECT_EQ(doc.GetInt("S", "k"), c.expected) << c.stored;
    }
    EXPECT_EQ(IniDocument::Parse("[S]\r\n").GetInt("S", "k"), std::nullopt);
}

TEST(IniDocumentTest, SetRewritesInPlaceOrAddsAtTheEndOfSectionOrFile) {
    struct Case {
        std::string before;
        std::string_view section, key, value;
        std::string after;
    };
    const Case cases[] = {
        {"", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"[S]\r\nk=1\r\n", "S", "k", "2", "[S]\r\nk=2\r\n"},
        {"[S]\r\n  K = 1 \r\n", "s", "k", "2", "[S]\r\nK=2\r\n"},  // keeps the file's spelling
        {"[S]\r\nk=1\r\nk=2\r\n", "S", "k", "3", "[S]\r\nk=3\r\nk=2\r\n"},
        {"[S]\r\nk=1\r", "S", "k", "2", "[S]\r\nk=2\r"},  // the line keeps its own line end
        {"[S]\r\na=1\r\n\r\n[T]\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\n"},
        {"[S]\r\na=1\r\n; about T\r\n[T]\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n; about T\r\n[T]\r\n"},
        {"[S]\r\n; only a comment\r\n", "S", "b", "2", "[S]\r\nb=2\r\n; only a comment\r\n"},
        {"[S]", "S", "b", "2", "[S]\r\nb=2\r\n"},
        {"[S]\na=1", "S", "b", "2", "[S]\na=1\r\nb=2\r\n"},
        {"junk", "T", "k", "v", "junk\r\n[T]\r\nk=v\r\n"},
        {"[S]\r\na=1\r\n", "T", "k", "v", "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        {"[S]\r\na=1\r\n[s]\r\nb=1\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n[s]\r\nb=1\r\n"},
        {"[S]\r\nk=1\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
        {"", "表", "ソ", "能", Cat({"[", kSjisHyou, "]\r\n", kSjisSo, "=", kSjisNou, "\r\n"})},
        {Cat({"[S]\r\n", kSjisA, "=1\r\n"}), "S", "ヂ", "2",
         Cat({"[S]\r\n", kSjisA, "=1\r\n\x83\x61=2\r\n"})},
        {Cat({kBom, "[S]\r\n"}), "S", "k", "表", Cat({kBom, "[S]\r\nk=表\r\n"})},
    };
    for (const auto& c : cases) {
        auto doc = IniDocument::Parse(c.before);
        ASSERT_TRUE(doc.Set(c.section, c.key, c.value).ok()) << c.before;
        EXPECT_EQ(doc.Serialize(), c.after) << c.before;
        EXPECT_EQ(doc.GetString(c.section, c.key), std::string(c.value)) << c.before;
        // The edited document is exactly what a later parse of its bytes gives.
        EXPECT_EQ(IniDocument::Parse(doc.Serialize()).Serialize(), c.after);
    }
}

TEST(IniDocumentTest, TextOutsideShiftJisTurnsTheWholeDocumentIntoUtf8) {
    const std::string before = Cat({"; ", kSjisHyou, "\r\n[S]\r\njp=C:\\", kSjisSo, "\\\r\nbroken=\x83\r\n",
                                    "n=7\r\n[", kSjisNou, "]\r\nx=1\r\n"});
    for (std::string_view value : {"/home/zoé/", "🎉", "C:\\表\\é"}) {
        auto doc = IniDocument::Parse(before);
        ASSERT_EQ(doc.encoding(), IniEncoding::ShiftJis);
        ASSERT_TRUE(doc.Set("S", "new", value).ok());
        EXPECT_EQ(doc.encoding(), IniEncoding::Utf8);
        const std::string after = doc.Serialize();
        // Decodable lines are now UTF-8; the undecodable one is kept byte for byte.
        const std::string expected = Cat({kBom, "; 表\r\n[S]\r\njp=C:\\ソ\\\r\nbroken=\x83\r\n",
                                          "n=7\r\nnew=", value, "\r\n[能]\r\nx=1\r\n"});
        EXPECT_EQ(after, expected);
        EXPECT_EQ(after.find('?'), std::string::npos);
        const auto reread = IniDocument::Parse(after);
        EXPECT_EQ(reread.GetString("S", "new"), std::string(value));
        EXPECT_EQ(reread.GetString("S", "jp"), "C:\\ソ\\");
        EXPECT_EQ(reread.GetInt("S", "n"), 7);
        EXPECT_EQ(reread.GetInt("能", "x"), 1);
    }
}

TEST(IniDocumentTest, AnInvalidTextChangesNothing) {
    struct Case {
        std::string_view section, key, value;
    };
    const Case cases[] = {
        {"S", "k", "two\r\nlines"},
        {"S", "k", "a\nb"},
        {"S", "k", "a\rb"},
        {"S\n", "k", "v"},
        {"S", "k\r", "v"},
        {"S", "a=b", "v"},
        {"S", "[k", "v"},
        {"S", ";k", "v"},
        {"S", "", "v"},
        {"", "k", "v"},
        {"S", " k", "v"},
        {"S ", "k", "v"},
        {"S", "k\t", "v"},
        {"S", "k", "\xff"},
        {"S", "\x95\x5c", "v"},
        {"\xc3", "k", "v"},
    };
    const std::string before = "[S]\r\nk=1\r\n";
    for (const auto& c : cases) {
        auto doc = IniDocument::Parse(before);
        EXPECT_FALSE(doc.Set(c.section, c.key, c.value).ok()) << c.section << "/" << c.key << "/" << c.value;
        EXPECT_FALSE(IniDocument::Validate(c.section, c.key, c.value).ok());
        EXPECT_EQ(doc.Serialize(), before);
    }
}

}  // namespace
}  // namespace harukopier::settings
