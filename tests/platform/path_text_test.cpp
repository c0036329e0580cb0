/*
 * Checks the helpers that join, split, classify and convert UTF-8 paths, mostly by running tables
 * of cases. The join and split tables are written with '/' and pass inputs and expected results
 * alike through Native, so one table serves each platform. The last test goes through a real
 * folder instead.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakes/test_support.h"

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;

// Writes '/' in the table below as the platform's separator.
std::string Native(std::string text) {
    // Replacing single bytes is enough, since UTF-8 never uses the '/' byte inside a longer
    // character.
    for (char& c : text) {
        if (c == '/') {
            c = kPathSeparator;
        }
    }
    return text;
}

TEST(PathTextTest, JoinPathPutsExactlyOneSeparatorBetween) {
    // An empty folder adds no separator: "" and "a.txt" give "a.txt", which stays relative instead
    // of moving to the root.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/backup", "KobexA20040705090308", "/backup/KobexA20040705090308"},
        {"/backup/", "a.txt", "/backup/a.txt"},
        {"/backup", "/a.txt", "/backup/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"", "a.txt", "a.txt"},
        {"/表", "能.txt", "/表/能.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(Native(c.folder), Native(c.name)), Native(c.joined))
            << c.folder << " + " << c.name;
    }
}

TEST(PathTextTest, FolderWithSeparatorKeepsTheLastSeparator) {
    // The split goes by text alone: "/data/ソ能" gives "/data/" whether or not it names a folder.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/data/表/a.txt", "/data/表/"},
        {"/data/ソ能", "/data/"},  // UTF-8 has no 0x5C inside a character
        {"/data/", "/data/"},
        {"/", "/"},
        {"a.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderWithSeparator(Native(c.path)), Native(c.folder)) << c.path;
    }
}

TEST(PathTextTest, AbsolutePathsFollowThePlatform) {
#ifdef _WIN32
    // "C:data" depends on the drive's current folder and "\data" on the current drive, so neither
    // is absolute.
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"C:\\data", true},       {"c:/data", true}, {"\\\\server\\share", true},
                 {"//server/share", true}, {"C:data", false}, {"\\data", false},
                 {"data\\a", false},       {"", false},       {"/home/user", false}};
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_TRUE(IsPathSeparator('\\'));
#else
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"/home/user", true}, {"/", true}, {"home/user", false}, {"", false}, {"C:\\data", false}};
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator('\\'));
#endif
    for (const auto& c : cases) {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    }
}

// The conversion at the OS boundary must name the same file the user sees.
TEST(PathTextTest, Utf8NamesReachTheFileSystemUnchanged) {
    testing::TempDir dir;
    // The emoji needs a surrogate pair in UTF-16, which tests the Windows conversion beyond single
    // units.
    const std::string name = "表ソ能 ｱ ① café 😀.txt";
    const std::string utf8 = JoinPath(dir.Utf8(), name);
    testing::WriteFileBytes(PathFromUtf8(utf8), "x");

    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(Utf8FromPath(entry.path().filename()), name);
        EXPECT_EQ(Utf8FromPath(entry.path()), utf8);
        ++seen;
    }
    // Without this count, an empty listing would skip the checks in the loop and pass.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(utf8)), utf8);
}

}  // namespace
}  // namespace harukopier::platform
