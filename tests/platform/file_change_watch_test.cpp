/*
 * Exercises a watch on one settings file against the real file system: a test makes a change, then
 * reads MayHaveChanged() and watching(). The first poll sets the watch up and answers true; later
 * polls answer false until a change, which is told once. With no folder to watch, or with a
 * symbolic link as the file, polls keep answering true and watching() is false, so the caller has
 * to look for itself. The tests built for both platforms create a ChangeNotice before a change and
 * wait on it before polling, so a late notification is not mistaken for silence.
 */
#include "platform/file_change_watch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include <filesystem>
#include <string>

#include "fakes/change_notice.h"
#include "fakes/test_support.h"

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;
using testing::WriteFileBytes;

class FileChangeWatchTest : public ::testing::Test {
protected:
    // Makes the folder: the next poll sets the watch up, and a change after it is told.
    void ExpectWatchedOnceTheFolderIsMade(FileChangeWatch& watch) {
        fs::create_directories(m_folder);
        EXPECT_TRUE(watch.MayHaveChanged());
        ASSERT_TRUE(watch.watching());
        EXPECT_FALSE(watch.MayHaveChanged());
        // The notice has to exist before the write it is to report; waiting on it makes the next
        // poll test the watch rather than the speed of delivery.
        testing::ChangeNotice notice(m_file);
        WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
        ASSERT_TRUE(notice.Wait());
        EXPECT_TRUE(watch.MayHaveChanged());
    }

    testing::TempDir m_dir;
    // Only named here, not made: each test decides whether the folder exists when its watch
    // starts.
    fs::path m_folder = m_dir / "Harukopier";
    fs::path m_file = m_folder / "Harukopier.INI";
};

TEST_F(FileChangeWatchTest, QuietUntilTheFileChangesThenArmedForTheNextChange) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    FileChangeWatch watch(m_file);
    EXPECT_FALSE(watch.watching()) << "nothing is set up before the first poll";
    EXPECT_TRUE(watch.MayHaveChanged()) << "the first poll cannot know";
    ASSERT_TRUE(watch.watching());
    EXPECT_FALSE(watch.MayHaveChanged());
    // A second quiet poll shows that asking neither counts as a change nor wears the answer out.
    EXPECT_FALSE(watch.MayHaveChanged());

    struct Change {
        const char* name;
        void (*make)(const fs::path& file);
    };
    // The order matters, as each change starts from the file the one before it left: removal
    // follows read-only, and creation needs the name to be free.
    const Change changes[] = {
        {"written in place",
         [](const fs::path& file) { WriteFileBytes(file, "[Kobex_root]\r\nflag=0\r\n"); }},
        {"replaced by a rename",
         [](const fs::path& file) {
             const fs::path temporary = file.parent_path() / "new.tmp";
             WriteFileBytes(temporary, "[Kobex_root]\r\nflag=2\r\n");
             fs::rename(temporary, file);
         }},
        {"made read-only",
         [](const fs::path& file) {
             fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
         }},
        {"removed",
         [](const fs::path& file) {
             // Windows refuses to delete a read-only file, so the step before is undone first.
             fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
             fs::remove(file);
         }},
        {"created", [](const fs::path& file) { WriteFileBytes(file, "[Kobex_root]\r\n"); }},
    };
    // One watch goes through all five changes, so each round also depends on the round before
    // having left it armed.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        testing::ChangeNotice notice(m_file);
        change.make(m_file);
        ASSERT_TRUE(notice.Wait());
        EXPECT_TRUE(watch.MayHaveChanged());
        EXPECT_FALSE(watch.MayHaveChanged()) << "told once";
        EXPECT_TRUE(watch.watching());
    }
}

TEST_F(FileChangeWatchTest, AFolderMadeAfterTheStartIsWatchedOnceItExists) {
    FileChangeWatch watch(m_file);
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_TRUE(watch.MayHaveChanged()) << "no folder, nothing to be told by";
        EXPECT_FALSE(watch.watching());
    }
    ExpectWatchedOnceTheFolderIsMade(watch);
}

TEST_F(FileChangeWatchTest, AFolderRemovedAndMadeAgainIsWatchedAgain) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    FileChangeWatch watch(m_file);
    (void)watch.MayHaveChanged();
    ASSERT_TRUE(watch.watching());

    {
        // Gone before the polls: on Windows an open handle keeps a removed folder.
        testing::ChangeNotice removal(m_file);
        fs::remove_all(m_folder);
        ASSERT_TRUE(removal.Wait());
    }
    EXPECT_TRUE(watch.MayHaveChanged());
    EXPECT_TRUE(watch.MayHaveChanged()) << "while the folder is gone, every poll says so";
    EXPECT_FALSE(watch.watching());

    ExpectWatchedOnceTheFolderIsMade(watch);
}

#ifndef _WIN32
// Only the file's own entry counts where the notification names it.
TEST_F(FileChangeWatchTest, OtherFilesOfTheFolderDoNotCount) {
    fs::create_directories(m_folder);
    FileChangeWatch watch(m_file);
    (void)watch.MayHaveChanged();
    WriteFileBytes(m_folder / "Harukopier.log", "a run\n");
    // The watched name is a prefix of this one, so a comparison of only the first characters would
    // count it.
    WriteFileBytes(m_folder / "Harukopier.INI.bak", "x");
    EXPECT_FALSE(watch.MayHaveChanged());
}

// A child process made by fork() polls watches of its own (and those it
// inherited) without taking the parent's notifications.
TEST_F(FileChangeWatchTest, AForkedChildDoesNotTakeTheParentsNotifications) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\n");
    FileChangeWatch watch(m_file);
    (void)watch.MayHaveChanged();
    ASSERT_TRUE(watch.watching());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileChangeWatch own(m_file);
        (void)own.MayHaveChanged();
        WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
        // Both watches must be told: if the child's own answers true but the inherited one false,
        // the exit code is 1.
        const bool told = own.MayHaveChanged() && watch.MayHaveChanged();
        // Leaves without destructors or exit handlers, so the child neither clears away the
        // parent's folder nor carries on as a second test runner.
        std::_Exit(told ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child to end puts its write before the parent's next poll.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's watches were told";
    EXPECT_TRUE(watch.MayHaveChanged()) << "the parent is told of the child's change";
    EXPECT_FALSE(watch.MayHaveChanged());
}

// A settings file that is a symbolic link changes where its target lives, which
// the folder's notification does not see: every poll sends the caller to look.
TEST_F(FileChangeWatchTest, ASymbolicLinkIsNeverTrustedToTheFolderNotification) {
    fs::create_directories(m_folder);
    const fs::path target = m_dir / "dotfiles" / "Harukopier.INI";
    fs::create_directories(target.parent_path());
    WriteFileBytes(target, "[Kobex_root]\r\n");
    fs::create_symlink(target, m_file);
    FileChangeWatch linked(m_file);
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_TRUE(linked.MayHaveChanged());
        EXPECT_FALSE(linked.watching());
    }

    // A file replaced by a link while watched: from then on the same.
    const fs::path plain = m_dir / "other" / "Harukopier.INI";
    fs::create_directories(plain.parent_path());
    WriteFileBytes(plain, "[Kobex_root]\r\n");
    FileChangeWatch watch(plain);
    (void)watch.MayHaveChanged();
    ASSERT_TRUE(watch.watching());
    fs::remove(plain);
    fs::create_symlink(target, plain);
    EXPECT_TRUE(watch.MayHaveChanged());
    // For a plain file this second poll would be false; staying true shows that the link was
    // noticed, not just the removal.
    EXPECT_TRUE(watch.MayHaveChanged());
    EXPECT_FALSE(watch.watching());
}
#endif

}  // namespace
}  // namespace harukopier::platform
