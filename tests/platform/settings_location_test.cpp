/*
 * Checks where settings and log files are placed, when an older settings file is taken over, and
 * how hiding behaves. The tests steer LocateSettings() through environment variables and then look
 * at the returned paths and at the disk. Off Windows, scoped variables point into temporary
 * folders. On Windows a fixture works in the real profile under a random program name, and each
 * test hands the located folder to the fixture so that TearDown() can remove it.
 * HideSettingsFile() is tried on missing, plain and read-only files.
 */
#include "platform/settings_location.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "fakes/test_support.h"
#include "platform/path_text.h"

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironmentVariable;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(SettingsLocationTest, ProgramNameIsTheExecutableWithoutExtension) {
    // The expected text is the name of the test executable itself, so renaming that binary breaks
    // this test.
    EXPECT_EQ(ProgramName(), "platform_tests");
}

TEST(SettingsLocationTest, HidingAMissingFileIsNotAnError) {
    TempDir dir;
    EXPECT_TRUE(HideSettingsFile(dir / "Harukopier.INI").ok());
    EXPECT_FALSE(fs::exists(dir / "Harukopier.INI"));
}

#ifndef _WIN32
TEST(SettingsLocationTest, ConfigHomeHoldsTheProgramFolder) {
    TempDir dir;
    const fs::path configHome = dir / "config home";
    // Neither folder level exists yet, so LocateSettings() has to create both "config home" and
    // the program folder below it. The blank in the name shows that the value is taken whole.
    ScopedEnvironmentVariable env("XDG_CONFIG_HOME", Utf8FromPath(configHome).c_str());

    const auto location = LocateSettings("Harukopier");
    ASSERT_TRUE(location) << location.error().Describe();
    EXPECT_EQ(location.value().folder, configHome / "Harukopier");
    EXPECT_TRUE(fs::is_directory(location.value().folder));
    EXPECT_EQ(location.value().settingsFile, configHome / "Harukopier/Harukopier.INI");
    EXPECT_EQ(location.value().logFile, configHome / "Harukopier/Harukopier.log");
    EXPECT_FALSE(fs::exists(location.value().settingsFile));  // created by the first write, not here
}

TEST(SettingsLocationTest, WithoutAnAbsoluteConfigHomeTheHomeConfigFolderIsUsed) {
    TempDir home;
    ScopedEnvironmentVariable homeEnv("HOME", home.Utf8().c_str());
    // A null pointer stands for an unset variable, as the failure text says. Unset, empty and
    // relative values must all lead to the same folder below HOME.
    for (const char* configHome : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnvironmentVariable env("XDG_CONFIG_HOME", configHome);
        const auto location = LocateSettings("Harukopier");
        ASSERT_TRUE(location) << location.error().Describe();
        EXPECT_EQ(location.value().settingsFile, home / ".config/Harukopier/Harukopier.INI")
            << (configHome ? configHome : "(unset)");
        // Only the first round finds the folder missing; the two later ones must succeed although
        // it already exists.
        EXPECT_TRUE(fs::is_directory(home / ".config/Harukopier"));
    }
}

TEST(SettingsLocationTest, FolderThatCannotBeCreatedIsReported) {
    TempDir dir;
    // A regular file sits where the parent folder should be, so no program folder can be created
    // below it.
    WriteFileBytes(dir / "config", "a file, not a folder");
    ScopedEnvironmentVariable env("XDG_CONFIG_HOME", dir.Utf8("config").c_str());
    const auto location = LocateSettings("Harukopier");
    ASSERT_FALSE(location);
    EXPECT_NE(location.error().code, 0);
    EXPECT_FALSE(location.error().reason.empty());
    EXPECT_NE(location.error().path.find("config"), std::string::npos);
}

TEST(SettingsLocationTest, HidingChangesNothingOnLinux) {
    TempDir dir;
    WriteFileBytes(dir / "Harukopier.INI", "flag=1");
    const auto before = fs::status(dir / "Harukopier.INI").permissions();
    EXPECT_TRUE(HideSettingsFile(dir / "Harukopier.INI").ok());
    EXPECT_EQ(fs::status(dir / "Harukopier.INI").permissions(), before);
    EXPECT_TRUE(fs::exists(dir / "Harukopier.INI"));
}
#else
using testing::ReadFileBytes;

// The Windows tests use the real profile folders of the (Wine) user under a
// program name of their own, and remove what they create.
class LegacySettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        // The folder stays empty if a test stops before LocateSettings() succeeded. The removals
        // take an error_code because most tests create only some of these files, and a missing one
        // must not throw.
        if (!m_folder.empty()) {
            fs::remove_all(m_folder, ec);
        }
        fs::remove(m_windowsFile, ec);
        fs::remove(m_virtualStoreFile, ec);
    }

    static fs::path EnvironmentPath(const char* name) {
        const char* value = std::getenv(name);
        return value ? PathFromUtf8(value) : fs::path();
    }

    // A random number per test object keeps runs apart. This member has to be declared first,
    // since the two paths below are built from it during initialization.
    std::string m_program = "HarukopierTest" + std::to_string(std::random_device{}());
    fs::path m_windowsFile = EnvironmentPath("WINDIR") / (m_program + ".INI");
    // relative_path() drops the root, so C:\Windows becomes Windows below VirtualStore. Appending
    // the absolute path instead would discard everything to its left.
    fs::path m_virtualStoreFile = EnvironmentPath("LOCALAPPDATA") / "VirtualStore" /
                                  EnvironmentPath("WINDIR").relative_path() / (m_program + ".INI");
    fs::path m_folder;
};

TEST_F(LegacySettingsTest, SettingsLiveInRoamingAppData) {
    const auto location = LocateSettings(m_program);
    ASSERT_TRUE(location) << location.error().Describe();
    // Stored before the checks, so that TearDown() removes the folder even when one of them fails.
    m_folder = location.value().folder;
    // Compares the folders on disk rather than their spelling, which also requires both to exist.
    EXPECT_TRUE(fs::equivalent(m_folder, EnvironmentPath("APPDATA") / m_program));
    EXPECT_EQ(location.value().settingsFile, m_folder / (m_program + ".INI"));
    EXPECT_EQ(location.value().logFile, m_folder / (m_program + ".log"));
    EXPECT_TRUE(location.value().migratedFrom.empty());
    EXPECT_FALSE(location.value().migrationError);
}

TEST_F(LegacySettingsTest, WindowsFolderFileIsCopiedOnceAndNeverAgain) {
    WriteFileBytes(m_windowsFile, "[Kobex_root]\r\nflag=1\r\n");
    const auto first = LocateSettings(m_program);
    ASSERT_TRUE(first) << first.error().Describe();
    m_folder = first.value().folder;
    EXPECT_EQ(first.value().migratedFrom, m_windowsFile);
    EXPECT_EQ(ReadFileBytes(first.value().settingsFile), "[Kobex_root]\r\nflag=1\r\n");

    // From now on the copy is the settings file; the old one no longer counts.
    WriteFileBytes(m_windowsFile, "[Kobex_root]\r\nflag=0\r\n");
    const auto second = LocateSettings(m_program);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second.value().migratedFrom.empty());
    EXPECT_EQ(ReadFileBytes(second.value().settingsFile), "[Kobex_root]\r\nflag=1\r\n");
}

TEST_F(LegacySettingsTest, VirtualStoreCopyIsPreferred) {
    // The two old files differ in content, so the copied bytes reveal which one was used.
    WriteFileBytes(m_windowsFile, "windows folder");
    fs::create_directories(m_virtualStoreFile.parent_path());
    WriteFileBytes(m_virtualStoreFile, "virtual store");
    const auto location = LocateSettings(m_program);
    ASSERT_TRUE(location) << location.error().Describe();
    m_folder = location.value().folder;
    EXPECT_EQ(location.value().migratedFrom, m_virtualStoreFile);
    EXPECT_EQ(ReadFileBytes(location.value().settingsFile), "virtual store");
}

TEST(SettingsLocationTest, HidingAddsHiddenAndKeepsReadOnly) {
    TempDir dir;
    const fs::path file = dir / "Harukopier.INI";
    WriteFileBytes(file, "flag=1");
    // Read-only is set first, so an implementation that overwrote all attributes with the hidden
    // one would be caught below.
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(HideSettingsFile(file).ok());
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0U);
    EXPECT_TRUE(HideSettingsFile(file).ok());  // hiding twice is fine
}
#endif

}  // namespace
}  // namespace harukopier::platform
