// Copy folder names and file lists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "backup/copy_folder_name.h"
#include "backup/file_list.h"
#include "fakes/test_support.h"
#include "platform/calendar.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These tests pin how a course letter and a local time become a copy folder name, how such names
// are told apart again, and how a stored list of files is split and its paths taken apart. The
// name matchers are checked against literal names, not against the builder's output, so a change
// in the format has to be made in both groups. The list tests take the separator from the settings
// constant, but some of their literal texts depend on its being four question marks.
TEST(CopyFolderNameTest, IsKobexLetterAndTheLocalTimeInFourteenDigits) {
    // In the POSIX form the sign is reversed, so this is nine hours ahead of UTC, with no daylight
    // saving to shift the expected digits.
    harukopier::testing::ScopedTimeZone zone("JST-9");
    const auto moment = platform::FromLocal(2024, 3, 5, 7, 8, 9).value();
    EXPECT_EQ(CopyFolderName('A', moment), "KobexA20240305070809");
    EXPECT_EQ(CopyFolderName('G', platform::FromLocal(2004, 12, 31, 23, 59, 59).value()),
              "KobexG20041231235959");
    // A character that is no letter, or a negative time, yields no name at all rather than a
    // malformed one.
    EXPECT_EQ(CopyFolderName('/', moment), std::nullopt);
    EXPECT_EQ(CopyFolderName('A', -1), std::nullopt);
}

TEST(CopyFolderNameTest, MatchesOnlyWholeNamesOfItsOwnCourse) {
    struct Case {
        const char* name;
        bool copyOfA;
        bool partialOfA;
        bool anyCourse;
    };
    // The digit run must be exactly fourteen long: the rows with 13 and 15 digits fail all three
    // matchers, as do a lower-case prefix and a doubled suffix.
    const Case cases[] = {
        {"KobexA20240305070809", true, false, true},
        {"KobexA20240305070809.partial", false, true, true},
        {"KobexB20240305070809", false, false, true},
        {"KobexB20240305070809.partial", false, false, true},
        {"KobexA2024030507080", false, false, false},
        {"KobexA202403050708090", false, false, false},
        {"KobexA20240305070809.zip", false, false, false},
        {"KobexA2024030507080x", false, false, false},
        {"kobexA20240305070809", false, false, false},
        {"KobexA20240305070809.partial.partial", false, false, false},
        {"Kobex_20240305070809", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCopyFolderName(c.name, 'A'), c.copyOfA);
        EXPECT_EQ(IsPartialCopyFolderName(c.name, 'A'), c.partialOfA);
        EXPECT_EQ(IsAnyCopyFolderName(c.name), c.anyCourse);
    }
}

TEST(FileListTest, SplitsAtEverySeparatorLeavingOutEmptyPieces) {
    const std::string sep(settings::kListSeparator);
    EXPECT_THAT(SplitFileList("/d/a.txt" + sep + "/d/b.txt"), ElementsAre("/d/a.txt", "/d/b.txt"));
    EXPECT_THAT(SplitFileList("/d/a.txt"), ElementsAre("/d/a.txt"));
    EXPECT_THAT(SplitFileList(""), IsEmpty());
    EXPECT_THAT(SplitFileList(sep + "/a" + sep + sep + "/b" + sep), ElementsAre("/a", "/b"));
    // Three question marks are no separator; five are one and a question mark.
    EXPECT_THAT(SplitFileList("/a???b"), ElementsAre("/a???b"));
    // The split takes the first four of the five marks, so the fifth begins the next piece.
    EXPECT_THAT(SplitFileList("/a" + sep + "?/b"), ElementsAre("/a", "?/b"));
    // UTF-8 texts of names whose Shift-JIS form holds a backslash byte.
    EXPECT_THAT(SplitFileList("/表/ソ.txt" + sep + "/能/能.txt"), ElementsAre("/表/ソ.txt", "/能/能.txt"));
}

TEST(FileListTest, NameAndFolderOfAListedFile) {
    const std::string sep(1, platform::kPathSeparator);
    const std::string path = sep + "data" + sep + "表ソ" + sep + "能.txt";
    EXPECT_EQ(ListedFileName(path), "能.txt");
    EXPECT_EQ(FolderOfListedFile(path), sep + "data" + sep + "表ソ");
    // The root keeps its separator, since an empty result already means that the path has no
    // folder part.
    EXPECT_EQ(FolderOfListedFile(sep + "a.txt"), sep);
    EXPECT_EQ(ListedFileName("a.txt"), "");
    EXPECT_EQ(FolderOfListedFile("a.txt"), "");
#ifdef _WIN32
    EXPECT_EQ(FolderOfListedFile("C:\\a.txt"), "C:\\");
    EXPECT_EQ(FolderOfListedFile("D:\\Work\\a.txt"), "D:\\Work");
    EXPECT_EQ(ListedFileName("D:\\Work/b.txt"), "b.txt");
#endif
}

}  // namespace
}  // namespace harukopier::backup
