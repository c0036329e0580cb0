/*
 * Checks the settings store against real files in a temporary folder, byte for byte. A typical
 * test starts from no file, from literal bytes or from a copy of a data file, drives a
 * ProfileStore through reads and writes, and compares the bytes on disk as well as the values. A
 * second store on the same path shows that a value really comes from the disk. Much of this pins
 * down when a file is Shift-JIS and when UTF-8 with the byte-order mark, and that a refused or
 * failed write changes nothing.
 */
#include "settings/profile_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/replaced_once.h"
#include "fakes/change_notice.h"
#include "fakes/test_support.h"
#include "platform/text_codec.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::settings {
namespace {

namespace fs = std::filesystem;
using harukopier::testing::ReadFileBytes;
using harukopier::testing::ReplacedOnce;
using harukopier::testing::TestDataDir;
using harukopier::testing::WriteFileBytes;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCourseA = "KobexProf A";
constexpr std::string_view kCourseC = "KobexProf C";

class ProfileStoreTest : public ::testing::Test {
protected:
    // Copies a data file over m_file. The loops call it again for each case, which undoes the
    // edits of the case before.
    void UseDataFile(const char* name) {
        const std::string bytes = ReadFileBytes(TestDataDir() / name);
        ASSERT_FALSE(bytes.empty()) << name;
        WriteFileBytes(m_file, bytes);
    }

    // Takes write permission from owner, group and others but gives it back to the owner alone:
    // mode 0664 becomes 0444 and then 0644. The owner's bit is enough for the test to write again.
    void MakeReadOnly(bool readOnly) {
        const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(m_file, readOnly ? write : fs::perms::owner_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
    }

    harukopier::testing::TempDir m_dir;
    fs::path m_file = m_dir / "Harukopier.INI";
};

TEST_F(ProfileStoreTest, WithoutAFileEveryReadGetsItsDefaultAndNothingIsCreated) {
    ProfileStore store(m_file);
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, 0), 0);
    EXPECT_EQ(store.GetInt(kCourseA, key::kSourceIsFiles, 1), 1);
    EXPECT_EQ(store.GetString(kCourseA, key::kCountLimit, "100"), "100");
    EXPECT_EQ(store.GetString(kCourseA, key::kSource), "");
    // A file that does not exist is a normal state and not a read error, unlike the folder in
    // AFileThatCannotBeReadIsNeverReplaced.
    EXPECT_TRUE(store.ReadStatus().ok());
    EXPECT_FALSE(fs::exists(m_file));
}

// The profile keys in the order in which the settings dialog saves them (after
// the interval and day reference times).
constexpr std::string_view kProfileKeysInSaveOrder[] = {
    key::kAction,          key::kSourceIsFiles,   key::kSourceIsFolder,
    key::kSameAsSource,    key::kSource,          key::kDestination,
    key::kAtStartup,       key::kByInterval,      key::kIntervalCount,
    key::kIntervalMinutes, key::kIntervalHours,   key::kByDay,
    key::kEveryDay,        key::kEveryNDays,      key::kWeekly,
    key::kDayInterval,     key::kWeekday,         key::kHour,
    key::kCountLimitOn,    key::kCapacityLimitOn, key::kCountLimit,
    key::kCapacityLimit,   key::kDiskWarning,
};

TEST_F(ProfileStoreTest, FirstSaveAddsTheSectionWithItsKeysInSaveOrder) {
    // In a POSIX zone string the sign is reversed, so JST-9 is nine hours ahead of UTC and
    // 00:03:08 UTC becomes 09:03:08. The zone has to be set before TimeGroupWrites splits the time
    // into local fields.
    harukopier::testing::ScopedTimeZone zone("JST-9");
    const platform::TimeValue saved = 1088985788;  // 2004-07-05 09:03:08 JST
    ProfileStore store(m_file);
    ASSERT_TRUE(store.SetInt(kRootSection, kForceFlagKey, 1).ok());

    std::vector<ProfileWrite> save = TimeGroupWrites(kCourseA, kIntervalReferenceKeys, saved);
    const auto day = TimeGroupWrites(kCourseA, kDayReferenceKeys, saved);
    save.insert(save.end(), day.begin(), day.end());
    for (std::string_view name : kProfileKeysInSaveOrder) {
        save.push_back({std::string(kCourseA), std::string(name),
                        name == key::kSource ? "C:\\a.txt????C:\\b.txt" : "1"});
    }
    // Six writes for each of the two reference times and 23 profile keys: 6 + 6 + 23 = 35.
    ASSERT_EQ(save.size(), 35U);
    ASSERT_TRUE(store.WriteBatch(save).ok());

    std::string expected = "[Kobex_root]\r\nflag=1\r\n[KobexProf A]\r\n";
    expected += "yEar=2004\r\nmOn=07\r\ndAy=05\r\nhOu=09\r\nmIn=03\r\nsEc=08\r\n";
    expected += "yEar2=2004\r\nmOn2=07\r\ndAy2=05\r\nhOu2=09\r\nmIn2=03\r\nsEc2=08\r\n";
    for (std::string_view name : kProfileKeysInSaveOrder) {
        expected +=
            std::string(name) + "=" + (name == key::kSource ? "C:\\a.txt????C:\\b.txt" : "1") + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(m_file), expected);

    // A second save rewrites every key in place: same lines, same order.
    ASSERT_TRUE(store.WriteBatch(save).ok());
    EXPECT_EQ(ReadFileBytes(m_file), expected);
}

TEST_F(ProfileStoreTest, KeyNamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
    WriteFileBytes(m_file, "[KOBEXPROF A]\r\nYEAR=2004\r\n");
    ProfileStore store(m_file);
    EXPECT_EQ(store.GetInt(kCourseA, "yEar", 0), 2004);
    ASSERT_TRUE(store.SetInt(kCourseA, "yEar", 2005).ok());
    EXPECT_EQ(ReadFileBytes(m_file), "[KOBEXPROF A]\r\nYEAR=2005\r\n");
}

TEST_F(ProfileStoreTest, IntegersAreWrittenAsSignedDecimalText) {
    ProfileStore store(m_file);
    ASSERT_TRUE(store.SetInt("S", "one", 1).ok());
    ASSERT_TRUE(store.SetInt("S", "hour", 23).ok());
    ASSERT_TRUE(store.SetInt("S", "negative", -5).ok());
    // The lowest int has no positive counterpart: 2147483648 does not fit a 32-bit int, so neither
    // writing nor reading may go through a negated int.
    ASSERT_TRUE(store.SetInt("S", "lowest", INT_MIN).ok());
    EXPECT_EQ(ReadFileBytes(m_file), "[S]\r\none=1\r\nhour=23\r\nnegative=-5\r\nlowest=-2147483648\r\n");
    EXPECT_EQ(store.GetInt("S", "lowest", 0), INT_MIN);
}

// Mended fault: reads used to be cut at 4095 bytes, losing the paths of a long list.
TEST_F(ProfileStoreTest, LongValuesReadBackWhole) {
    std::string list;
    // Even the shortest entry takes 32 bytes in UTF-8, so 400 of them make a list of well over
    // 12000 bytes, and most of its paths lie past byte 4095.
    for (int i = 0; i < 400; ++i) {
        list += (i == 0 ? "" : "????") + std::string("C:\\写真\\フォルダ\\file") + std::to_string(i) + ".jpg";
    }
    const std::string plain(10000, 'x');
    ProfileStore store(m_file);
    ASSERT_TRUE(store.SetString(kCourseA, key::kSource, list).ok());
    ASSERT_TRUE(store.SetString(kCourseA, "plain", plain).ok());
    ASSERT_GT(list.size(), 4095U);
    EXPECT_EQ(store.GetString(kCourseA, key::kSource), list);
    EXPECT_EQ(ProfileStore(m_file).GetString(kCourseA, "plain").size(), 10000U);
    EXPECT_EQ(ProfileStore(m_file).GetString(kCourseA, key::kSource), list);
}

// Mended fault: a character that Shift-JIS lacks used to become '?' in the file.
TEST_F(ProfileStoreTest, TextOutsideShiftJisSwitchesTheFileToUtf8AndKeepsEveryOtherValue) {
    struct Probe {
        std::string_view section, key;
    };
    const Probe probes[] = {
        {kRootSection, kForceFlagKey},
        {kCourseA, key::kSource},
        {kCourseA, key::kDestination},
        {kCourseA, "yEar"},
        {kCourseA, "mOn"},
        {kCourseC, key::kSource},
        {kCourseC, key::kDestination},
        {kCourseC, "_yEar"},
        {kCourseC, key::kWeekday},
    };
    for (std::string_view value : {"/home/zoé/Été/", "C:\\写真\\🎉\\"}) {
        UseDataFile("legacy_shiftjis.INI");
        ProfileStore store(m_file);
        std::vector<std::string> before;
        for (const auto& p : probes) {
            before.push_back(store.GetString(p.section, p.key, "absent"));
        }
        // Index 5 is the source of KobexProf C. Checking it first shows that the Japanese text was
        // really decoded; otherwise "absent" before and "absent" after would count as a match.
        ASSERT_EQ(before[5], "C:\\データ\\表計算\\");

        ASSERT_TRUE(store.SetString(kCourseA, key::kDestination, value).ok());
        const std::string bytes = ReadFileBytes(m_file);
        EXPECT_EQ(bytes.substr(0, 3), kBom);
        EXPECT_NE(bytes.find("page1_edi_saki=" + std::string(value) + "\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("page1_edi_moto=C:\\データ\\表計算\\\r\n"), std::string::npos);
        // A character lost in conversion would typically show up as an extra question mark, so the
        // count must be exactly that of the separator in KobexProf A's list.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '?'), 4);  // the one list separator

        ProfileStore fresh(m_file);
        EXPECT_EQ(fresh.GetString(kCourseA, key::kDestination), value);
        for (std::size_t i = 0; i < std::size(probes); ++i) {
            // The key just written is the one value meant to differ. Section and key are both
            // compared, because KobexProf C has a destination too and that one must not change.
            if (probes[i].key == key::kDestination && probes[i].section == kCourseA) {
                continue;
            }
            EXPECT_EQ(fresh.GetString(probes[i].section, probes[i].key, "absent"), before[i])
                << probes[i].key;
        }
        // The file stays UTF-8 from now on, Japanese included.
        ASSERT_TRUE(fresh.SetString(kCourseC, key::kDestination, "F:\\能\\").ok());
        // 能 fits Shift-JIS, but the mark at the start already settles the encoding of the whole
        // file; its Shift-JIS bytes would not decode as UTF-8.
        EXPECT_NE(ReadFileBytes(m_file).find("page1_edi_saki=F:\\能\\\r\n"), std::string::npos);
    }
}

// Mended fault: Notepad on Windows 10 and 11 saves UTF-8 without a byte-order
// mark; such a file was read as Shift-JIS and every Japanese path came out empty.
TEST_F(ProfileStoreTest, AFileSavedByNotepadAsUtf8WithoutTheMarkReadsAsUtf8) {
    UseDataFile("notepad_utf8.INI");
    const std::string original = ReadFileBytes(m_file);
    // These two checks guard the data file itself: an editor or a checkout that added the mark or
    // changed the line ends would leave the test checking something else.
    ASSERT_NE(original.substr(0, 3), kBom);
    ASSERT_NE(original.find("\r\n"), std::string::npos);
    ProfileStore store(m_file);
    EXPECT_EQ(store.GetString(kCourseA, key::kSource), "C:\\Users\\春子\\Documents\\写真");
    EXPECT_EQ(store.GetString(kCourseA, key::kDestination), "D:\\バックアップ\\");
    EXPECT_EQ(store.GetString("KobexProf B", key::kSource), "C:\\資料\\見積書.xlsx????C:\\資料\\請求書.docx");
    EXPECT_EQ(store.GetInt(kCourseA, key::kCountLimit, 0), 30);
    EXPECT_EQ(ReadFileBytes(m_file), original) << "reading changes nothing";
}

// Writing keeps the rule for every file without the mark: Shift-JIS where every
// character fits, else UTF-8 with the mark. Nothing is lost either way.
TEST_F(ProfileStoreTest, AWriteToANotepadFileStoresShiftJisOrUtf8WithTheMark) {
    struct Case {
        const char* name;
        std::string value;
        bool shiftJis;
    };
    const Case cases[] = {
        {"every character fits Shift-JIS", "E:\\新しい控え\\", true},
        {"a character outside Shift-JIS", "E:\\zoé\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseDataFile("notepad_utf8.INI");
        const std::string original = ReadFileBytes(m_file);
        ProfileStore store(m_file);
        ASSERT_TRUE(store.SetString("KobexProf B", key::kDestination, c.value).ok());

        // The expected text is edited in UTF-8 first and encoded as a whole afterwards, because
        // the write re-encodes every line of this file and not just the changed one.
        const std::string edited =
            ReplacedOnce(original, "page1_edi_saki=E:\\控え\\", "page1_edi_saki=" + c.value);
        const auto shiftJis = platform::Utf8ToShiftJis(edited);
        EXPECT_EQ(ReadFileBytes(m_file), c.shiftJis ? shiftJis.value() : std::string(kBom) + edited);
        ProfileStore fresh(m_file);
        EXPECT_EQ(fresh.GetString("KobexProf B", key::kDestination), c.value);
        EXPECT_EQ(fresh.GetString(kCourseA, key::kSource), "C:\\Users\\春子\\Documents\\写真");
    }
}

// A file that mixes UTF-8 lines with a Shift-JIS one keeps every line as it is
// and gets new text in Shift-JIS where it fits; a character outside Shift-JIS
// turns the whole file into UTF-8 with the mark, each line from the encoding it
// reads in. Either way every value reads afterwards as it did before.
TEST_F(ProfileStoreTest, AWriteToAFileOfMixedLinesKeepsEveryOtherValueReadable) {
    // The one Shift-JIS line of the data file, spelt here in UTF-8. It is needed both ways:
    // converted, to find it in the file, and as it stands, for the result that is UTF-8
    // throughout.
    const std::string comment = "; 旧い設定ファイルから貼り付けたメモ：控えは毎晩取る";
    const std::string oldDest = "page1_edi_saki=E:\\控え\\";
    struct Case {
        const char* name;
        std::string value;
        bool shiftJis;
    };
    const Case cases[] = {
        {"every character fits Shift-JIS", "E:\\新しい控え\\", true},
        {"a character outside Shift-JIS", "E:\\zoé\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseDataFile("stray_sjis_line.INI");
        const std::string original = ReadFileBytes(m_file);
        const auto sjisComment = platform::Utf8ToShiftJis(comment);
        ASSERT_TRUE(sjisComment.ok());
        // Without the raw Shift-JIS line the file would be plain UTF-8, and this would only repeat
        // the Notepad test.
        ASSERT_NE(original.find(sjisComment.value()), std::string::npos);
        ProfileStore store(m_file);
        ASSERT_EQ(store.GetString("KobexProf B", key::kDestination), "E:\\控え\\");
        ASSERT_TRUE(store.SetString("KobexProf B", key::kDestination, c.value).ok());

        const std::string newDest = "page1_edi_saki=" + c.value;
        const auto sjisDest = platform::Utf8ToShiftJis(newDest);
        // In the first case one line changes from UTF-8 to Shift-JIS and all others keep their
        // bytes, so the file stays mixed. In the second the mark declares UTF-8 for the whole
        // file, so the pasted comment has to be converted as well; left as it was, it would not
        // decode. Should the new line fail to convert in the first case, the empty replacement
        // makes the comparison fail and value() is not called on an error.
        const std::string expected =
            c.shiftJis
                ? ReplacedOnce(original, oldDest, sjisDest.ok() ? sjisDest.value() : "")
                : std::string(kBom) +
                      ReplacedOnce(ReplacedOnce(original, sjisComment.value(), comment), oldDest, newDest);
        EXPECT_EQ(ReadFileBytes(m_file), expected);
        ProfileStore fresh(m_file);
        EXPECT_EQ(fresh.GetString("KobexProf B", key::kDestination), c.value);
        EXPECT_EQ(fresh.GetString("KobexProf B", key::kSource),
                  "C:\\資料\\見積書.xlsx????C:\\資料\\請求書.docx");
        EXPECT_EQ(fresh.GetString(kCourseA, key::kSource), "C:\\Users\\山﨑\\写真");
        EXPECT_EQ(fresh.GetString(kCourseA, key::kDestination), "D:\\バックアップ\\");
        EXPECT_EQ(fresh.GetInt(kCourseA, key::kCountLimit, 0), 30);
    }
}

// Shift-JIS bytes that also form valid UTF-8 (half-width katakana pairs such as
// ﾃｽ, 0xC3 0xBD, which is UTF-8 for ý) would read back as other text: such a
// file is written as UTF-8 with the mark instead.
TEST_F(ProfileStoreTest, AShiftJisFileThatWouldReadAsUtf8IsWrittenWithTheMark) {
    ProfileStore store(m_file);
    ASSERT_TRUE(store.SetString(kCourseA, key::kDestination, "D:\\ﾃｽ\\").ok());
    // Apart from C3 BD the file would be plain ASCII, so nothing else in it would give Shift-JIS
    // away, and the path would come back as D:\ý\. Full-width katakana do not raise the question:
    // バ is 83 6F, and 83 cannot start a character in UTF-8.
    EXPECT_EQ(ReadFileBytes(m_file), std::string(kBom) + "[KobexProf A]\r\npage1_edi_saki=D:\\ﾃｽ\\\r\n");
    EXPECT_EQ(ProfileStore(m_file).GetString(kCourseA, key::kDestination), "D:\\ﾃｽ\\");
}

// Mended fault: a value that did not decode read as empty, and a dialog that
// saved it back unchanged wrote it as empty, destroying it.
TEST_F(ProfileStoreTest, AValueThatDoesNotDecodeSurvivesBeingWrittenBackAsItWasShown) {
    UseDataFile("truncated_sjis.INI");
    const std::string original = ReadFileBytes(m_file);
    constexpr std::string_view kCourseF = "KobexProf F";
    ProfileStore store(m_file);
    // GetString is strict: one undecodable byte makes the whole value count as not text.
    // GetEditableString below is the lenient read, whose result can be shown and edited.
    ASSERT_EQ(store.GetString(kCourseF, key::kSource, "default"), "default") << "not text: the default";

    // Shown with the byte that does not decode as U+FFFD; written back, the bytes stay.
    const std::string shown = store.GetEditableString(kCourseF, key::kSource, "");
    EXPECT_EQ(shown, "C:\\データ\\\uFFFD");
    // The batch is what a dialog sends when only the action was changed: a real change together
    // with the source as shown, replacement character included. The store has to recognise its own
    // rendering; encoding U+FFFD anew would lose the original byte and, as Shift-JIS lacks that
    // character, turn the file into UTF-8.
    const std::vector<ProfileWrite> save{{std::string(kCourseF), std::string(key::kAction), "0"},
                                         {std::string(kCourseF), std::string(key::kSource), shown}};
    ASSERT_TRUE(store.WriteBatch(save).ok());
    EXPECT_EQ(ReadFileBytes(m_file), ReplacedOnce(original, "page1_action=1", "page1_action=0"));

    // Any other text replaces them.
    ASSERT_TRUE(store.SetString(kCourseF, key::kSource, "C:\\データ\\").ok());
    EXPECT_EQ(ProfileStore(m_file).GetString(kCourseF, key::kSource), "C:\\データ\\");
    EXPECT_EQ(store.GetEditableString(kCourseF, "absent", "default"), "default");
}

// Mended fault: a failed write used to go unnoticed.
TEST_F(ProfileStoreTest, AFailedWriteIsReportedAndLeavesFileAndReadsAsTheyWere) {
    UseDataFile("legacy_shiftjis.INI");
    const std::string original = ReadFileBytes(m_file);
    ProfileStore store(m_file);
    // This read comes before the failure, so the store has already seen the file. The reads
    // further down then show whether a failed write left new values behind in memory.
    ASSERT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 1);
    MakeReadOnly(true);

    const platform::Status single = store.SetInt(kRootSection, kForceFlagKey, 0);
    EXPECT_FALSE(single.ok());
    EXPECT_NE(single.error().path.find("Harukopier.INI"), std::string::npos);
    const std::vector<ProfileWrite> batch{{std::string(kCourseC), "new_key", "1"},
                                          {std::string(kCourseC), std::string(key::kAction), "0"}};
    EXPECT_FALSE(store.WriteBatch(batch).ok());
    // This value would need the whole file converted to UTF-8; that larger rewrite must fail
    // without a trace too.
    const std::string outsideShiftJis = "é";
    EXPECT_FALSE(store.SetString(kCourseA, key::kDestination, outsideShiftJis).ok());

    EXPECT_EQ(ReadFileBytes(m_file), original);
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 1);
    EXPECT_EQ(store.GetInt(kCourseC, "new_key", -1), -1);
    EXPECT_EQ(store.GetInt(kCourseC, key::kAction, -1), 1);
    EXPECT_EQ(store.GetString(kCourseA, key::kDestination), "D:\\Backup\\");

    // The same store goes on working: an earlier failure must not stop a later write once the file
    // is writable again.
    MakeReadOnly(false);
    EXPECT_TRUE(store.SetInt(kRootSection, kForceFlagKey, 0).ok());
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 0);
}

TEST_F(ProfileStoreTest, AWriteIntoAMissingFolderFails) {
    ProfileStore store(m_dir / "no such folder/Harukopier.INI");
    EXPECT_FALSE(store.SetInt(kRootSection, kForceFlagKey, 1).ok());
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, 7), 7);
}

TEST_F(ProfileStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder in the file's place exists but cannot be read as settings. Treating it like a
    // missing file would be wrong, because a write would then start from nothing and replace
    // whatever is there.
    fs::create_directory(m_file);  // something that exists but is no settings file
    ProfileStore store(m_file);
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, 7), 7);
    EXPECT_FALSE(store.ReadStatus().ok());
    EXPECT_FALSE(store.SetInt(kRootSection, kForceFlagKey, 1).ok());
    EXPECT_TRUE(fs::is_directory(m_file));
}

TEST_F(ProfileStoreTest, JapaneseNamesAndValuesAreStoredAsShiftJis) {
    ProfileStore store(m_file);
    // Characters ending in 5C stand right before the closing bracket, the equals sign and real
    // backslashes, and the ー in the key name ends in 5B, the byte of an opening bracket. Code that
    // scans single bytes for syntax, without regard to two-byte characters, would go wrong on
    // these.
    ASSERT_TRUE(store.SetString("表ソ能", "キー表", "C:\\表\\ソ\\能\\").ok());
    ASSERT_TRUE(store.SetString(kCourseA, key::kDestination, "D:\\バックアップ\\").ok());
    // 表 ソ 能 end in 0x5C, the byte of a backslash; キ ー バ ッ ク ア プ as code page 932.
    const std::string expected =
        "[\x95\x5c\x83\x5c\x94\x5c]\r\n"
        "\x83\x4c\x81\x5b\x95\x5c=C:\\\x95\x5c\\\x83\x5c\\\x94\x5c\\\r\n"
        "[KobexProf A]\r\n"
        "page1_edi_saki=D:\\\x83\x6f\x83\x62\x83\x4e\x83\x41\x83\x62\x83\x76\\\r\n";
    EXPECT_EQ(ReadFileBytes(m_file), expected);
    ProfileStore fresh(m_file);
    EXPECT_EQ(fresh.GetString("表ソ能", "キー表"), "C:\\表\\ソ\\能\\");
    EXPECT_EQ(fresh.GetString(kCourseA, key::kDestination), "D:\\バックアップ\\");
}

TEST_F(ProfileStoreTest, AnEditByHandIsSeenAtTheNextRead) {
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    ProfileStore store(m_file);
    ASSERT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 1);

    // Same size, later modification time.
    const auto stamp = fs::last_write_time(m_file);
    // Only one digit differs, so the size is the same and the modification time has to tell the
    // store of the edit.
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=2\r\n");
    // Two writes in quick succession can get the same time stamp, so it is moved on by hand.
    fs::last_write_time(m_file, stamp + std::chrono::seconds(2));
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 2);

    // Different size, whatever the time.
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=10\r\n");
    // The time is the same as at the last read, so now only the size, one byte more for 10 than
    // for 2, gives the edit away.
    fs::last_write_time(m_file, stamp + std::chrono::seconds(2));
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 10);

    // Removed: defaults again, once the system has told of it.
    harukopier::testing::ChangeNotice removal(m_file);
    // The watch has to be set up before the removal, or its notice could be missed; a read made
    // before the notice arrives might still give the old value.
    fs::remove(m_file);
    ASSERT_TRUE(removal.Wait());
    EXPECT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), -1);
}

TEST_F(ProfileStoreTest, AWriteKeepsWhatWasEditedByHandSinceTheLastRead) {
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    ProfileStore store(m_file);
    ASSERT_EQ(store.GetInt(kRootSection, kForceFlagKey, -1), 1);
    WriteFileBytes(m_file, "; edited\r\n[Kobex_root]\r\nflag=1\r\n[KobexProf B]\r\npage1_action=1\r\n");
    fs::last_write_time(m_file, fs::last_write_time(m_file) + std::chrono::seconds(2));

    // The store last saw a file without the comment and without KobexProf B. It has to take in the
    // new contents before writing, or those lines would be overwritten from its older copy.
    ASSERT_TRUE(store.SetInt(kRootSection, kForceFlagKey, 0).ok());
    EXPECT_EQ(ReadFileBytes(m_file),
              "; edited\r\n[Kobex_root]\r\nflag=0\r\n[KobexProf B]\r\npage1_action=1\r\n");
}

TEST_F(ProfileStoreTest, ABatchIsAppliedInOrderOrNotAtAll) {
    WriteFileBytes(m_file, "[S]\r\nkeep=1\r\n");
    ProfileStore store(m_file);
    // b is added, then a, then b again, which changes the existing line in place: the result is
    // b=3 before a=2. T does not exist yet and is added at the end with its key.
    const std::vector<ProfileWrite> ordered{
        {"S", "b", "1"}, {"S", "a", "2"}, {"S", "b", "3"}, {"T", "c", "4"}};
    ASSERT_TRUE(store.WriteBatch(ordered).ok());
    EXPECT_EQ(ReadFileBytes(m_file), "[S]\r\nkeep=1\r\nb=3\r\na=2\r\n[T]\r\nc=4\r\n");

    const std::string before = ReadFileBytes(m_file);
    // The middle write is refused for its line break. The checks afterwards show that the valid
    // write before it was not applied either: a stays 2 and does not become 5.
    const std::vector<ProfileWrite> broken{{"S", "a", "5"}, {"S", "b", "two\r\nlines"}, {"S", "c", "6"}};
    const platform::Status status = store.WriteBatch(broken);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.error().reason.empty());
    EXPECT_EQ(ReadFileBytes(m_file), before);
    EXPECT_EQ(store.GetInt("S", "a", -1), 2);
}

// Every value the store accepts reads back exactly as written; one it could not
// read back so (the reader trims spaces and tabs at either end of a value, and a
// line break would end it) is refused with an error and changes nothing.
TEST_F(ProfileStoreTest, AValueIsStoredExactlyOrRefused) {
    struct Case {
        std::string value;
        bool stored;
    };
    // Only the ASCII space and tab are trimmed, so wider spaces survive at either end, and an
    // equals sign, semicolon or brackets inside a value are plain text. The no-break space literal
    // is split because b is a hexadecimal digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"C:\\My Documents\\", true},
        {"/home/haruko/a b/c.txt", true},
        {"/data/a\xC2\xA0"
         "b",
         true},                                     // no-break space inside
        {"\xE3\x80\x80/data/x\xE3\x80\x80", true},  // ideographic spaces at both ends
        {"/data/a=b;c[d]", true},
        {"", true},
        {" /data/x", false},
        {"/data/x ", false},
        {"\t/data/x", false},
        {"/data/x\t", false},
        {" ", false},
        {"/data/x\r/y", false},
        {"/data/x\n", false},
    };
    WriteFileBytes(m_file, "[KobexProf A]\r\npage1_edi_moto=old\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.value + "'");
        const std::string before = ReadFileBytes(m_file);
        ProfileStore store(m_file);
        const platform::Status status = store.SetString(kCourseA, key::kSource, c.value);
        EXPECT_EQ(status.ok(), c.stored);
        const std::string expected = c.stored ? c.value : "old";
        EXPECT_EQ(ProfileStore(m_file).GetString(kCourseA, key::kSource), expected);
        if (!c.stored) {
            EXPECT_FALSE(status.error().reason.empty());
            EXPECT_EQ(ReadFileBytes(m_file), before);
            // The store that refused the value is asked as well as a new one, so a value kept in
            // memory only would be noticed.
            EXPECT_EQ(store.GetString(kCourseA, key::kSource), "old");
        }
        // Puts the known value back, since the next refused case expects to read "old".
        ASSERT_TRUE(store.SetString(kCourseA, key::kSource, "old").ok());
    }
}

TEST_F(ProfileStoreTest, AnInvalidTextCreatesNoFile) {
    ProfileStore store(m_file);
    // Stored as it stands, this text would add a section header and a flag line of its own. It is
    // refused before anything is written, so not even an empty file appears.
    EXPECT_FALSE(store.SetString(kCourseA, key::kSource, "C:\\a\r\n[Kobex_root]\r\nflag=0").ok());
    EXPECT_FALSE(fs::exists(m_file));
}

}  // namespace
}  // namespace harukopier::settings
