// Removal of one copy folder with everything in it.

#include "backup/remove_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup_fixture.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;

// Each test builds a small tree in a temporary folder, removes it with RemoveTree, and checks both
// the disk and the failure count kept by the tally. The members are built in the order declared,
// which matters because the log needs the folder's path and the tally needs the log.
class RemoveTreeTest : public ::testing::Test {
protected:
    TempDir dir;
    RunLog log{dir / "remove.log"};
    RunTally tally{log, "KobexProf A"};
};

TEST_F(RemoveTreeTest, RemovesNestedFoldersFilesAndEmptyFolders) {
    fs::create_directories(dir / "copy/a/b/c");
    fs::create_directories(dir / "copy/empty");
    WriteFileBytes(dir / "copy/top.txt", "t");
    WriteFileBytes(dir / "copy/a/b/c/deep.txt", "d");
    WriteFileBytes(dir / "copy/.hidden", "h");
    EXPECT_TRUE(RemoveTree(dir.Utf8("copy"), tally));
    EXPECT_FALSE(fs::exists(dir / "copy"));
    EXPECT_EQ(tally.failures(), 0);
}

TEST_F(RemoveTreeTest, AnEmptyFolderIsRemovedAndAMissingOneIsNoFailure) {
    fs::create_directories(dir / "empty");
    EXPECT_TRUE(RemoveTree(dir.Utf8("empty"), tally));
    EXPECT_FALSE(fs::exists(dir / "empty"));
    EXPECT_TRUE(RemoveTree(dir.Utf8("missing"), tally));
    EXPECT_EQ(tally.failures(), 0);
    // The log file comes into being only when something is written, so its absence shows that the
    // missing folder was not reported either.
    EXPECT_FALSE(fs::exists(dir / "remove.log"));
}

TEST_F(RemoveTreeTest, LinksAreRemovedAsLinksAndTheirTargetsStay) {
    fs::create_directories(dir / "copy");
    fs::create_directories(dir / "target/inner");
    WriteFileBytes(dir / "target/inner/keep.txt", "keep");
    std::error_code ec;
    // The error code form does not throw, so a system that refuses links skips the test; the later
    // calls can then use the throwing form.
    fs::create_directory_symlink(dir / "target", dir / "copy/folderlink", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    fs::create_symlink(dir / "target/inner/keep.txt", dir / "copy/filelink");
    fs::create_symlink(dir / "nowhere", dir / "copy/dangling");
    // The link resolves from its own folder to the parent of "copy", so following it would lead
    // back into "copy" and also reach "target".
    fs::create_directory_symlink("..", dir / "copy/loop");
    EXPECT_TRUE(RemoveTree(dir.Utf8("copy"), tally));
    EXPECT_FALSE(fs::exists(dir / "copy"));
    EXPECT_EQ(ReadFileBytes(dir / "target/inner/keep.txt"), "keep");
}

}  // namespace
}  // namespace harukopier::backup::testing
