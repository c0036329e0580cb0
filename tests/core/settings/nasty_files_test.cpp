// Settings files as they are found in the wild: edited by hand, damaged, or
// written by the earlier Windows version. Every read gives a value or the
// default; a write changes only what it writes and keeps every other byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/settings/replaced_once.h"
#include "fakes/test_support.h"
#include "platform/text_codec.h"
#include "settings/profile_store.h"

namespace harukopier::settings {
namespace {

namespace fs = std::filesystem;
using harukopier::testing::ReadFileBytes;
using harukopier::testing::ReplacedOnce;
using harukopier::testing::TestDataDir;
using harukopier::testing::WriteFileBytes;

// Both sentinels are handed to the store as defaults and appear nowhere among the expected values
// below, so getting one back means that the default was used. Zero would not do: "x1" is present,
// has no leading number and reads as 0.
constexpr int kAbsentInt = -12345;
constexpr std::string_view kAbsentText = "(absent)";

// The expected bytes of a text in code page 932.
std::string Sjis(std::string_view utf8) {
    // A failed conversion is recorded as a test failure together with its text, and the empty
    // string returned then keeps value() from being called on a failed result.
    auto bytes = platform::Utf8ToShiftJis(utf8);
    EXPECT_TRUE(bytes.ok()) << utf8;
    return bytes.ok() ? bytes.value() : std::string();
}

// The two expectations are independent because each key is read once as a number and once as text.
// "07" gives 7 and "07"; a path gives 0 and itself; the cut-off path in truncated_sjis.INI still
// gives 0 as a number, although as text it yields the default.
struct Read {
    std::string_view section, key;
    std::optional<int> asInt;           // nullopt: absent (the default comes back)
    std::optional<std::string> asText;  // nullopt: absent or not text (the default comes back)
};

// The value is UTF-8, as the store takes it, while the fragments are bytes as they stand in the
// file. The fragments own their bytes because Sjis() builds some of them at run time; the views
// point at string literals, which outlive every test.
struct Rewrite {
    std::string_view section, key, value;
    std::string oldFragment, newFragment;  // the bytes that change, with enough context to be unique
};

// The part of the name before the first dot must be unique, because the test names are made from
// it.
struct NastyFile {
    const char* name;
    std::vector<Read> reads;
    Rewrite rewrite;
};

// Test names and failure messages show the file's name.
void PrintTo(const NastyFile& file, std::ostream* out) {
    *out << file.name;
}

std::vector<NastyFile> NastyFiles() {
    return {
        {"legacy_shiftjis.INI",
         {{"Kobex_root", "flag", 1, "1"},
          {"KobexProf A", "page1_edi_moto", 0, "C:\\Documents\\report.doc????C:\\Documents\\budget.xls"},
          {"KobexProf A", "mOn", 7, "07"},
          {"KobexProf A", "page2_hi_che_hi_com", 23, "23"},
          {"KobexProf C", "page1_edi_moto", 0, "C:\\データ\\表計算\\"},
          {"KobexProf C", "page1_edi_saki", 0, "E:\\予備\\ソフト能力\\"},
          {"KobexProf C", "_yEar", 2005, "2005"},
          {"KobexProf B", "page1_action", std::nullopt, std::nullopt}},
         {"KobexProf C", "page1_edi_saki", "F:\\新\\", Sjis("page1_edi_saki=E:\\予備\\ソフト能力\\"),
          Sjis("page1_edi_saki=F:\\新\\")}},
        {"hand_edited.INI",
         {{"Kobex_root", "flag", 0, "0"},
          {"KobexProf B", "page1_action", 2, "2"},
          {"KobexProf B", "yEar", 2010, "2010"},
          {"KobexProf B", "page1_edi_moto", 0, "C:\\表\\ソ\\能\\"},
          {"KobexProf B", "page2_hi_che_week_radi_week_com", 7, "07"},
          {"KobexProf B", "page3_kaisu_com", 0, "x1"},
          {"KobexProf B", "page2_jikan_che_com", 0, ""},
          {"KobexProf B", "page2_hi_che_hi_com", -5, "-5 hours"},
          {"KobexProf B", "page1_radi_file", std::nullopt, std::nullopt},  // commented out
          {"KobexProf B", "no equals sign here", std::nullopt, std::nullopt},
          {"Unknown Tool", "colour", 0, "青"}},
         {"KobexProf B", "page1_action", "1", "\tpage1_action\t=\t2\r\n", "page1_action=1\r\n"}},
        {"utf8_bom.INI",
         {{"KobexProf A", "page1_edi_moto", 0,
           "/home/zoé/写真????"
           "/home/zoé/🎉.txt"},
          {"KobexProf A", "page1_edi_saki", 0, "/media/バックアップ/"},
          {"KobexProf A", "page1_action", 1, "1"}},
         {"KobexProf A", "page1_edi_saki", "/media/新/", "page1_edi_saki=/media/バックアップ/",
          "page1_edi_saki=/media/新/"}},
        // The lines under the broken header belong to the section before it, as
        // the Windows functions read them.
        {"missing_bracket.INI",
         {{"KobexProf A", "page1_action", 1, "1"},
          {"KobexProf A", "page2_kido_che", 1, "1"},
          {"KobexProf B", "page2_kido_che", std::nullopt, std::nullopt},
          {"KobexProf C", "page1_action", 1, "1"}},
         {"KobexProf C", "page1_action", "0", "[KobexProf C]\r\npage1_action=1",
          "[KobexProf C]\r\npage1_action=0"}},
        {"duplicates.INI",
         {{"KobexProf A", "page1_action", 1, "1"},
          {"KobexProf A", "page2_kido_che", std::nullopt, std::nullopt},
          {"Kobex_root", "flag", 1, "1"}},
         {"KobexProf A", "PAGE1_action", "3", "]\r\npage1_action=1\r\n", "]\r\npage1_action=3\r\n"}},
        {"cr_only.INI",
         {{"Kobex_root", "flag", 1, "1"},
          {"KobexProf D", "page1_action", 1, "1"},
          {"KobexProf D", "page1_edi_saki", 0, "C:\\表\\"}},
         {"KobexProf D", "page1_action", "0", "\rpage1_action=1\r", "\rpage1_action=0\r"}},
        {"mixed_eol.INI",
         {{"KobexProf E", "page1_action", 1, "1"},
          {"KobexProf E", "page2_kido_che", 1, "1"},
          {"KobexProf E", "page3_kaisu_com", 30, "30"},
          {"Kobex_root", "flag", 0, "0"}},
         {"Kobex_root", "flag", "1", "\r\nflag=0", "\r\nflag=1"}},
        {"truncated_sjis.INI",
         {{"KobexProf F", "page1_action", 1, "1"},
          {"KobexProf F", "page1_edi_moto", 0, std::nullopt}},  // cut-off character: not text
         {"KobexProf F", "page1_action", "0", "page1_action=1\r\n", "page1_action=0\r\n"}},
        // A UTF-8 file without the mark with one Shift-JIS comment pasted in:
        // every line reads in its own encoding.
        {"stray_sjis_line.INI",
         {{"Kobex_root", "flag", 1, "1"},
          {"KobexProf A", "page1_edi_moto", 0, "C:\\Users\\山﨑\\写真"},
          {"KobexProf A", "page1_edi_saki", 0, "D:\\バックアップ\\"},
          {"KobexProf A", "page3_kaisu_com", 30, "30"},
          {"KobexProf B", "page1_edi_moto", 0, "C:\\資料\\見積書.xlsx????C:\\資料\\請求書.docx"},
          {"KobexProf B", "page1_edi_saki", 0, "E:\\控え\\"}},
         {"KobexProf B", "page1_action", "0", "[KobexProf B]\r\npage1_action=1",
          "[KobexProf B]\r\npage1_action=0"}},
        {"binary_garbage.INI",
         {{"KobexProf G", "page1_action", 1, "1"},
          {"KobexProf G", "page3_kaisu_com", 20, "20"},
          {"Kobex_root", "flag", std::nullopt, std::nullopt}},
         {"KobexProf G", "page3_kaisu_com", "40", "\r\npage3_kaisu_com=20\r\n",
          "\r\npage3_kaisu_com=40\r\n"}},
    };
}

// What a new section at the end of the file adds to `old`.
std::string WithSectionAppended(const std::string& old) {
    // The header must start on a line of its own, so a last line without an end gets one first. A
    // lone carriage return counts as an end, as in cr_only.INI, and an empty file needs nothing.
    // The emptiness check has to come before back(), which is undefined on an empty string.
    const bool ended = !old.empty() && (old.back() == '\n' || old.back() == '\r');
    return old + (old.empty() || ended ? "" : "\r\n") + "[Harukopier check]\r\nnew_key=new value\r\n";
}

class NastyFileTest : public ::testing::TestWithParam<NastyFile> {
protected:
    void SetUp() override {
        m_original = ReadFileBytes(TestDataDir() / GetParam().name);
        // A fatal failure in SetUp keeps the test body from running, so an empty data file is
        // reported here and not as a string of wrong reads.
        ASSERT_FALSE(m_original.empty());
        WriteFileBytes(m_file, m_original);
    }

    // Members are initialised in the order of declaration, and m_file is built from m_dir, so the
    // folder has to stay first.
    harukopier::testing::TempDir m_dir;
    fs::path m_file = m_dir / "Harukopier.INI";
    std::string m_original;
};

TEST_P(NastyFileTest, ReadsGiveTheValueOrTheDefault) {
    ProfileStore store(m_file);
    for (const Read& read : GetParam().reads) {
        // A nullopt in the table turns into the very default passed to the store, so one
        // comparison covers present and absent keys.
        EXPECT_EQ(store.GetInt(read.section, read.key, kAbsentInt), read.asInt.value_or(kAbsentInt))
            << read.section << "/" << read.key;
        EXPECT_EQ(store.GetString(read.section, read.key, kAbsentText),
                  read.asText.value_or(std::string(kAbsentText)))
            << read.section << "/" << read.key;
    }
    EXPECT_EQ(ReadFileBytes(m_file), m_original);
}

TEST_P(NastyFileTest, RewritingAKeyChangesOnlyItsValue) {
    const Rewrite& rewrite = GetParam().rewrite;
    ProfileStore store(m_file);
    ASSERT_TRUE(store.SetString(rewrite.section, rewrite.key, rewrite.value).ok());
    // Comparing whole files catches damage far from the edited key: comments, odd line ends,
    // duplicate keys and undecodable bytes must all survive.
    EXPECT_EQ(ReadFileBytes(m_file), ReplacedOnce(m_original, rewrite.oldFragment, rewrite.newFragment));
    // A store that did not make the write has to get the value from the disk, which shows that the
    // stored bytes decode back to the same text.
    EXPECT_EQ(ProfileStore(m_file).GetString(rewrite.section, rewrite.key), rewrite.value);
}

TEST_P(NastyFileTest, ANewSectionIsAddedAtTheEndAndEverythingElseIsKept) {
    ProfileStore store(m_file);
    // No data file may contain this section, or the key would be put there and the expected
    // appended text would not match.
    ASSERT_TRUE(store.SetString("Harukopier check", "new_key", "new value").ok());
    EXPECT_EQ(ReadFileBytes(m_file), WithSectionAppended(m_original));
    // The reads are what they were.
    ProfileStore fresh(m_file);
    for (const Read& read : GetParam().reads) {
        EXPECT_EQ(fresh.GetInt(read.section, read.key, kAbsentInt), read.asInt.value_or(kAbsentInt))
            << read.section << "/" << read.key;
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, NastyFileTest, ::testing::ValuesIn(NastyFiles()),
                         [](const ::testing::TestParamInfo<NastyFile>& param) {
                             // googletest accepts only letters, digits and underscores here, so
                             // legacy_shiftjis.INI loses its dot and extension and becomes
                             // legacy_shiftjis.
                             std::string name = param.param.name;
                             return name.substr(0, name.find('.'));
                         });

// Files too big to keep in the repository are made here.
class GeneratedFileTest : public ::testing::Test {
protected:
    harukopier::testing::TempDir m_dir;
    fs::path m_file = m_dir / "Harukopier.INI";
};

TEST_F(GeneratedFileTest, LinesOfMegabytesAreReadAndKept) {
    const std::string longJunk(std::size_t{3} << 20, 'j');
    const std::string longValue(std::size_t{2} << 20, 'p');
    // The first long line has no equals sign, and the second has an opening bracket without a
    // closing one. Neither may end the section or hide what follows: page1_edi_moto still belongs
    // to KobexProf A, and the real header after the junk is still found.
    const std::string original = "[KobexProf A]\r\npage1_action=1\r\n" + longJunk +
                                 "\r\npage1_edi_moto=" + longValue + "\r\n[" + longJunk +
                                 "\r\n[Kobex_root]\r\nflag=1\r\n";
    WriteFileBytes(m_file, original);
    ProfileStore store(m_file);
    EXPECT_EQ(store.GetInt("KobexProf A", "page1_action", -1), 1);
    EXPECT_EQ(store.GetString("KobexProf A", "page1_edi_moto"), longValue);
    EXPECT_EQ(store.GetInt("Kobex_root", "flag", -1), 1);

    ASSERT_TRUE(store.SetInt("KobexProf A", "page1_action", 0).ok());
    EXPECT_EQ(ReadFileBytes(m_file), ReplacedOnce(original, "page1_action=1", "page1_action=0"));
}

TEST_F(GeneratedFileTest, RandomBytesNeverBreakReadsOrWrites) {
    // A fixed seed gives the same bytes on each run with a given standard library, so a failing
    // round can be repeated.
    std::mt19937 random(20040705);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string original(static_cast<std::size_t>(1000 + round * 5000), '\0');
        for (char& c : original) {
            // Bias towards the syntax characters so that sections and keys appear.
            const int b = byte(random);
            // Values 0 to 15 pick a character by position: 0 gives an opening bracket, 4 a line
            // feed, 15 the literal's terminating NUL, which is the last valid index. Values from
            // 16 up are used as they are. A change to the literal's length needs a matching change
            // to the bound.
            c = static_cast<char>(b < 16 ? "[]=\r\n;\t k Kobex"[b] : b);
        }
        WriteFileBytes(m_file, original);
        ProfileStore store(m_file);
        for (std::string_view key : {"k", "K", "page1_action", "flag"}) {
            (void)store.GetInt("k", key, 0);
            (void)store.GetString("Kobex_root", key, "");
        }
        ASSERT_TRUE(store.SetString("Harukopier check", "new_key", "new value").ok());
        // The random last byte decides whether a line end comes before the new header; the helper
        // makes the same decision from the original bytes.
        EXPECT_EQ(ReadFileBytes(m_file), WithSectionAppended(original)) << "round " << round;
        EXPECT_EQ(store.GetString("Harukopier check", "new_key"), "new value");
    }
}

}  // namespace
}  // namespace harukopier::settings
