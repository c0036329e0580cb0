#include "platform/settings_file_io.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/test_support.h"
#include "platform/path_text.h"

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class SettingsFileIoTest : public ::testing::Test {
protected:
    // Everything in the folder: the settings file and nothing else may remain.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path())) {
            names.push_back(Utf8FromPath(entry.path().filename()));
        }
        return names;
    }

    testing::TempDir m_dir;
    fs::path m_file = m_dir / "Harukopier.INI";
};

TEST_F(SettingsFileIoTest, CreatesThenReplacesTheWholeContent) {
    ASSERT_TRUE(ReplaceFileAtomically(m_file, "[Kobex_root]\r\nflag=1\r\n").ok());
    EXPECT_EQ(ReadFileBytes(m_file), "[Kobex_root]\r\nflag=1\r\n");

    ASSERT_TRUE(ReplaceFileAtomically(m_file, "x").ok());
    EXPECT_EQ(ReadFileBytes(m_file), "x");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"});
}

TEST_F(SettingsFileIoTest, BytesArriveUnchanged) {
    std::string bytes;
    for (int i = 0; i < (1 << 20) + 7; ++i) {
        bytes += static_cast<char>(i * 131 % 256);  // every byte value, NUL, CR and LF included
    }
    ASSERT_TRUE(ReplaceFileAtomically(m_file, bytes).ok());
    const auto read = ReadWholeFile(m_file);
    ASSERT_TRUE(read) << read.error().Describe();
    EXPECT_EQ(read.value(), bytes);

    ASSERT_TRUE(ReplaceFileAtomically(m_file, "").ok());
    EXPECT_EQ(ReadWholeFile(m_file).value(), "");
}

TEST_F(SettingsFileIoTest, ReadOnlyFileIsRefusedAndLeftWhole) {
    WriteFileBytes(m_file, "old");
    fs::permissions(m_file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const Status status = ReplaceFileAtomically(m_file, "new");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().code, 0);
    EXPECT_FALSE(status.error().reason.empty());
    EXPECT_NE(status.error().Describe().find(Utf8FromPath(m_file)), std::string::npos)
        << status.error().Describe();
    EXPECT_EQ(ReadFileBytes(m_file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"});
}

TEST_F(SettingsFileIoTest, MissingFolderFailsWithTheOsReason) {
    const fs::path file = m_dir / "missing/Harukopier.INI";
    const Status status = ReplaceFileAtomically(file, "x");
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().IsNotFound()) << status.error().Describe();
    EXPECT_FALSE(status.error().reason.empty());
    EXPECT_EQ(status.error().path, Utf8FromPath(file));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(SettingsFileIoTest, FolderInThePlaceOfTheFileIsRefused) {
    fs::create_directory(m_file);
    EXPECT_FALSE(ReplaceFileAtomically(m_file, "x").ok());
    EXPECT_TRUE(fs::is_directory(m_file));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"});
}

TEST_F(SettingsFileIoTest, ReadingAMissingFileSaysSo) {
    const auto read = ReadWholeFile(m_file);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().IsNotFound()) << read.error().Describe();
    EXPECT_EQ(read.error().path, Utf8FromPath(m_file));
    EXPECT_EQ(StampOf(m_file), std::nullopt);
}

TEST_F(SettingsFileIoTest, StampFollowsTheContent) {
    WriteFileBytes(m_file, "flag=1");
    const auto first = StampOf(m_file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 6U);
    EXPECT_EQ(StampOf(m_file), first);  // unchanged file, same stamp

    ASSERT_TRUE(ReplaceFileAtomically(m_file, "flag=10").ok());
    const auto second = StampOf(m_file);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->size, 7U);
    EXPECT_EQ(StampOf(m_dir.path()), std::nullopt);  // a folder has no stamp
}

TEST_F(SettingsFileIoTest, NonAsciiFileNameWorks) {
    const fs::path file = m_dir / "設定 ソ表.INI";
    ASSERT_TRUE(ReplaceFileAtomically(file, "a").ok());
    ASSERT_TRUE(ReplaceFileAtomically(file, "b").ok());
    EXPECT_EQ(ReadWholeFile(file).value(), "b");
    EXPECT_EQ(Entries().size(), 1U);
}

// Names beside the settings file: the program's own temporary files go at the
// start, everything else stays, however close its name is.
TEST_F(SettingsFileIoTest, StartUpCleanupRemovesOnlyOwnTemporaryFiles) {
#ifdef _WIN32
    const std::string own = "Harukopier.INI.tmp-";
#else
    const std::string own = ".Harukopier.INI.tmp-";
#endif
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {own + "4711-123456789-0", true},
        {own + "1-2-99", true},
        {"Harukopier.log", false},
        {"Harukopier.INI.bak", false},
        {own, false},
        {own + "1-2", false},
        {own + "1-2-3-4", false},
        {own + "1-2-3x", false},
        {own + "1--3", false},
        {own + "-1-2-3", false},
        {".Other.INI.tmp-1-2-3", false},
        {"Other.INI.tmp-1-2-3", false},
#ifndef _WIN32
        {"Harukopier.INI.tmp-1-2-3", false},  // the Windows form is no own name here
#endif
    };
    WriteFileBytes(m_file, "[Kobex_root]\r\n");
    for (const Case& c : cases) {
        WriteFileBytes(m_dir / c.name, "x");
    }
    fs::create_directory(m_dir / (own + "7-7-7"));  // a folder is never a temporary file

    const auto removed = RemoveStaleTemporaryFiles(m_file);
    ASSERT_TRUE(removed) << removed.error().Describe();
    EXPECT_EQ(removed.value(), 2U);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(m_dir / c.name), !c.removed) << c.name;
        EXPECT_EQ(IsTemporaryNameFor(m_file, c.name), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(m_dir / (own + "7-7-7")));
    EXPECT_EQ(ReadFileBytes(m_file), "[Kobex_root]\r\n");

    // Nothing left to do: none removed, no error.
    EXPECT_EQ(RemoveStaleTemporaryFiles(m_file).value(), 0U);
}

TEST_F(SettingsFileIoTest, StartUpCleanupOfAMissingFolderSaysSo) {
    const auto removed = RemoveStaleTemporaryFiles(m_dir / "missing/Harukopier.INI");
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error().IsNotFound()) << removed.error().Describe();
}

#ifndef _WIN32
TEST_F(SettingsFileIoTest, PermissionBitsAreKept) {
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                            fs::perms::owner_read | fs::perms::owner_write}) {
        WriteFileBytes(m_file, "old");
        fs::permissions(m_file, mode, fs::perm_options::replace);
        ASSERT_TRUE(ReplaceFileAtomically(m_file, "new").ok());
        EXPECT_EQ(fs::status(m_file).permissions(), mode);
        EXPECT_EQ(ReadFileBytes(m_file), "new");
    }
}

// A disk that fills up while writing: the file-size limit makes write() fail
// with EFBIG part-way through, as a full disk fails with ENOSPC.
TEST_F(SettingsFileIoTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    WriteFileBytes(m_file, "old");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status status = ReplaceFileAtomically(m_file, std::string(100000, 'x'));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    ::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().operation, "write");
    EXPECT_FALSE(status.error().reason.empty());
    EXPECT_EQ(ReadFileBytes(m_file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"});
}

// A settings file kept as a link (as dotfile managers do) stays a link.
TEST_F(SettingsFileIoTest, LinkedFileIsReplacedWhereItLives) {
    fs::create_directory(m_dir / "dotfiles");
    const fs::path real = m_dir / "dotfiles/Harukopier.INI";
    WriteFileBytes(real, "old");
    fs::create_symlink(real, m_file);

    ASSERT_TRUE(ReplaceFileAtomically(m_file, "new").ok());
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(fs::directory_iterator(m_dir / "dotfiles")->path(), real);

    // The start-up cleanup looks where the temporary files are made.
    const fs::path leftover = m_dir / "dotfiles/.Harukopier.INI.tmp-1-2-3";
    WriteFileBytes(leftover, "n");
    EXPECT_EQ(RemoveStaleTemporaryFiles(m_file).value(), 1U);
    EXPECT_FALSE(fs::exists(leftover));
}

// Whether the process has a file open inside `folder`, and whether that file
// has no name (an O_TMPFILE file, or one already removed).
struct OpenFileState {
    bool open = false;
    bool unnamed = false;
};

OpenFileState OpenFileIn(pid_t pid, const fs::path& folder) {
    OpenFileState state;
    const std::string prefix = folder.native() + "/";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(entry.path(), ec).native();
        if (!ec && target.starts_with(prefix)) {
            state.open = true;
            state.unnamed = state.unnamed || target.ends_with(" (deleted)");
        }
    }
    return state;
}

bool FolderHasUnnamedFiles(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return fs::exists("/proc/self/fd");
}

// A process killed while it replaces the settings file: the file stays whole,
// and no temporary file survives the kill (where the file system can create
// unnamed files) or the next start's cleanup (everywhere).
TEST_F(SettingsFileIoTest, KillWhileReplacingLeavesNoTemporaryAfterTheNextStart) {
    const std::string old = "[Kobex_root]\r\nflag=1\r\n";
    const std::string big(16 << 20, 'n');  // long enough to be caught while writing
    const bool unnamedFiles = FolderHasUnnamedFiles(m_dir.path());
    for (int kill = 0; kill < 4; ++kill) {
        WriteFileBytes(m_file, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            while (true) {
                (void)ReplaceFileAtomically(m_file, big);
            }
        }
        // Freeze the child until it is caught with the temporary file open, then
        // kill it there.
        OpenFileState caught;
        for (int attempt = 0; attempt < 5000 && !caught.open; ++attempt) {
            int status = 0;
            ASSERT_EQ(::kill(child, SIGSTOP), 0);
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
            caught = OpenFileIn(child, m_dir.path());
            if (!caught.open) {
                ::kill(child, SIGCONT);
                ::usleep(500);
            }
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(caught.open) << "the child was never caught writing";

        const std::string content = ReadFileBytes(m_file);
        EXPECT_TRUE(content == old || content == big) << "a settings file of " << content.size() << " bytes";
        if (unnamedFiles) {
            EXPECT_TRUE(caught.unnamed) << "the temporary file had a name while it was written";
            if (caught.unnamed) {
                EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"}) << "kill " << kill;
            }
        }
        const auto removed = RemoveStaleTemporaryFiles(m_file);
        ASSERT_TRUE(removed) << removed.error().Describe();
        EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"}) << "kill " << kill;
    }
}

// On a file system without unnamed files, a kill leaves the named temporary
// file; the next start removes it and the next save still works.
TEST_F(SettingsFileIoTest, LeftoverOfAKilledSaveIsRemovedAtTheNextStart) {
    WriteFileBytes(m_file, "old");
    const std::string leftover = ".Harukopier.INI.tmp-" + std::to_string(::getpid()) + "-0-0";
    WriteFileBytes(m_dir / leftover, std::string(1000, 'n'));
    EXPECT_EQ(RemoveStaleTemporaryFiles(m_file).value(), 1U);
    ASSERT_TRUE(ReplaceFileAtomically(m_file, "new").ok());
    EXPECT_EQ(ReadFileBytes(m_file), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Harukopier.INI"});
}
#else
TEST_F(SettingsFileIoTest, HiddenAttributeIsKept) {
    WriteFileBytes(m_file, "old");
    ASSERT_TRUE(::SetFileAttributesW(m_file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(ReplaceFileAtomically(m_file, "new").ok());
    const DWORD attributes = ::GetFileAttributesW(m_file.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_EQ(ReadFileBytes(m_file), "new");
}
#endif

}  // namespace
}  // namespace harukopier::platform
