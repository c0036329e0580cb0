#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace harukopier::platform {
namespace {

struct Pair {
    const char* name;
    std::string utf8;
    std::string shiftJis;
};

// Texts with one exact Shift-JIS form on every platform.
const Pair kPairs[] = {
    {"ascii with backslash and tilde", "C:\\Backup ~1\\a.txt", "C:\\Backup ~1\\a.txt"},
    // Second byte 0x5C, the byte of a backslash.
    {"hyou", "表", "\x95\x5c"},
    {"so", "ソ", "\x83\x5c"},
    {"nou", "能", "\x94\x5c"},
    {"path with 0x5C trail bytes", "C:\\データ\\表示\\", "C:\\\x83\x66\x81\x5b\x83\x5e\\\x95\x5c\x8e\xa6\\"},
    {"half-width kana", "ｱｲｳ ﾊﾟ", "\xb1\xb2\xb3\x20\xca\xdf"},
    {"ideographic space in a menu text", "A　コース", "A\x81\x40\x83\x52\x81\x5b\x83\x58"},
    // NEC special characters (row 13) and the JIS X 0208 near-equal sign.
    {"circled one", "①", "\x87\x40"},
    {"roman numeral one", "Ⅰ", "\x87\x54"},
    {"parenthesised kabu", "㈱", "\x87\x8a"},
    {"approximately equal", "≒", "\x81\xe0"},
    // Microsoft's forms of the JIS characters that other tables map elsewhere.
    {"fullwidth tilde", "～", "\x81\x60"},
    {"fullwidth minus", "－", "\x81\x7c"},
    {"parallel", "∥", "\x81\x61"},
    {"fullwidth not sign", "￢", "\x81\xca"},
    {"embedded NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"empty", "", ""},
};

class TextCodecPairTest : public ::testing::TestWithParam<Pair> {};

TEST_P(TextCodecPairTest, EncodesAndDecodesExactly) {
    const Pair& pair = GetParam();
    const auto encoded = Utf8ToShiftJis(pair.utf8);
    ASSERT_TRUE(encoded) << encoded.error().Describe();
    EXPECT_EQ(encoded.value(), pair.shiftJis);
    const auto decoded = ShiftJisToUtf8(pair.shiftJis);
    ASSERT_TRUE(decoded) << decoded.error().Describe();
    EXPECT_EQ(decoded.value(), pair.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCodecPairTest, ::testing::ValuesIn(kPairs), [](const auto& param) {
    std::string name;
    for (const char c : std::string(param.param.name)) {
        name += (c == ' ' || c == '-') ? '_' : c;
    }
    return name;
});

// IBM extension characters exist twice in code page 932 (NEC-selected rows
// 0xED/0xEE and IBM rows 0xFA-0xFC); both decode, and the text round-trips.
TEST(TextCodecTest, IbmExtensionCharactersDecodeFromBothRowsAndRoundTrip) {
    const struct {
        const char* utf8;
        const char* necSelected;
        const char* ibm;
    } cases[] = {{"髙", "\xee\xe0", "\xfb\xfc"}, {"﨑", "\xed\x95", "\xfa\xb1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftJisToUtf8(c.necSelected).value(), c.utf8);
        EXPECT_EQ(ShiftJisToUtf8(c.ibm).value(), c.utf8);
        const auto encoded = Utf8ToShiftJis(c.utf8);
        ASSERT_TRUE(encoded) << c.utf8;
        EXPECT_EQ(encoded.value().size(), 2U);
        EXPECT_EQ(ShiftJisToUtf8(encoded.value()).value(), c.utf8);
    }
}

// Nothing may turn into '?' or into a look-alike: the whole conversion fails.
TEST(TextCodecTest, TextThatShiftJisCannotExpressFails) {
    const char* const texts[] = {
        "/home/user/café",  // accented Latin letter in a Linux path
        "backup 😀",         // emoji (outside the BMP)
        "한국어",           // Hangul
        "¥",                // YEN SIGN: must not become a backslash
        "〜",               // WAVE DASH: must not become FULLWIDTH TILDE
        "‾",                // OVERLINE: must not become '~'
        "−",                // MINUS SIGN: must not become FULLWIDTH HYPHEN-MINUS
    };
    for (const char* text : texts) {
        const auto encoded = Utf8ToShiftJis(text);
        ASSERT_FALSE(encoded) << text << " became " << encoded.value();
        EXPECT_NE(encoded.error().code, 0) << text;
        EXPECT_FALSE(encoded.error().reason.empty()) << text;
    }
}

TEST(TextCodecTest, InvalidUtf8IsNotEncoded) {
    for (const char* text : {"\xff\xfe", "abc\xc3", "\xe8\xa1", "\xc0\xaf"}) {
        EXPECT_FALSE(Utf8ToShiftJis(text)) << testing::PrintToString(text);
    }
}

TEST(TextCodecTest, InvalidOrCutShiftJisIsNotDecoded) {
    const char* const texts[] = {
        "\x95",          // lead byte cut off at the end
        "abc\x81",       //
        "\x81\x20",      // lead byte followed by a space
        "\x95\x5c\x83",  // a whole character, then a cut one
    };
    for (const char* text : texts) {
        const auto decoded = ShiftJisToUtf8(text);
        EXPECT_FALSE(decoded) << testing::PrintToString(text) << " became " << decoded.value();
    }
}

// The converters are kept between calls: a conversion that fails half-way must
// leave nothing for the next, and threads converting at once must each get
// their own results.
TEST(TextCodecTest, FailedConversionsAndOtherThreadsLeaveEachConversionAlone) {
    const std::vector<Pair> pairs(std::begin(kPairs), std::end(kPairs));
    auto convertMany = [&pairs](int rounds) {
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const Pair& pair : pairs) {
                wrong += ShiftJisToUtf8("\x95\x5c\x83").ok() ? 1 : 0;  // cut off after a whole character
                wrong += Utf8ToShiftJis("表\xe8\xa1").ok() ? 1 : 0;    // cut-off UTF-8
                wrong += Utf8ToShiftJis("表¥").ok() ? 1 : 0;           // no Shift-JIS form
                const auto encoded = Utf8ToShiftJis(pair.utf8);
                wrong += encoded.ok() && encoded.value() == pair.shiftJis ? 0 : 1;
                const auto decoded = ShiftJisToUtf8(pair.shiftJis);
                wrong += decoded.ok() && decoded.value() == pair.utf8 ? 0 : 1;
            }
        }
        return wrong;
    };
    EXPECT_EQ(convertMany(1), 0);
    std::vector<std::future<int>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(std::async(std::launch::async, convertMany, 1000));
    }
    for (auto& thread : threads) {
        EXPECT_EQ(thread.get(), 0);
    }
}

// Long texts grow the output buffer: half-width kana triple in size as UTF-8.
TEST(TextCodecTest, LongTextsRoundTrip) {
    std::string utf8;
    for (int i = 0; i < 20000; ++i) {
        utf8 += "ｱ表a";
    }
    const auto encoded = Utf8ToShiftJis(utf8);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded.value().size(), 20000U * 4);
    const auto decoded = ShiftJisToUtf8(encoded.value());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), utf8);
}

}  // namespace
}  // namespace harukopier::platform
