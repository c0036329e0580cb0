#include "platform/settings_file_io.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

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
