// Bad input and faults of the file system, made real. After each: no crash,
// nothing outside the course's own copy folders changed, the failure logged.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "child_process.h"
#include "platform/path_text.h"
#include "settings/keys.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BadInputTest : public BackupTest {
protected:
    BadInputTest() {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "a");
        WriteFileBytes(dir / "src/sub/b.txt", "b");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }

    // Runs the course and checks what must hold after any fault.
    RunReport RunExpectingFault(RunResult expected, const std::string& logged) {
        const TreeState before = StateOutsideCopies();
        RunReport report = Run();
        EXPECT_EQ(report.result, expected);
        EXPECT_EQ(StateOutsideCopies(), before);
        EXPECT_THAT(LogText(), HasSubstr(logged));
        return report;
    }

    fs::path Copy(const RunReport& report) const { return platform::PathFromUtf8(report.copyFolder); }
};

TEST_F(BadInputTest, MissingSourceFolder) {
    fs::remove_all(dir / "src");
    RunExpectingFault(RunResult::SourceUnavailable,
                      "バックアップ元のフォルダー \"" + dir.Utf8("src") + "\" が見つかりません");
    EXPECT_TRUE(CopyFolders("dst").empty());
    EXPECT_FALSE(HasRecordedTime());
}

TEST_F(BadInputTest, MissingDestinationFolder) {
    fs::remove_all(dir / "dst");
    RunExpectingFault(RunResult::CopyFolderFailed,
                      "KobexProf A: バックアップ先 \"" + dir.Utf8("dst") + "\" がフォルダーではありません");
    EXPECT_FALSE(fs::exists(dir / "dst"));
    EXPECT_FALSE(HasRecordedTime());
}

TEST_F(BadInputTest, ADestinationThatIsAFile) {
    fs::remove_all(dir / "dst");
    WriteFileBytes(dir / "dst", "not a folder");
    RunExpectingFault(RunResult::CopyFolderFailed, "がフォルダーではありません");
}

TEST_F(BadInputTest, ASourceFileThatCannotBeRead) {
    WriteFileBytes(dir / "src/locked.txt", "secret");
#ifdef _WIN32
    // Held open by another program without read sharing.
    int held = -1;
    ASSERT_EQ(_wsopen_s(&held, (dir / "src/locked.txt").c_str(), _O_RDWR, _SH_DENYRW, _S_IREAD | _S_IWRITE),
              0);
    const RunReport report = RunExpectingFault(RunResult::CompletedWithFailures, "locked.txt");
    _close(held);
#else
    // Root reads everything: the run is made by an ordinary user.
    OpenToEveryone(dir.path());
    fs::permissions(dir / "src/locked.txt", fs::perms::none);
    const TreeState before = StateOutsideCopies();
    const int result = RunInChild({.unprivileged = true}, [&] {
        settings::ProfileStore childStore(SettingsFile());
        RunLog childLog(LogFile());
        BackupEngine childEngine(childStore, childLog, clock);
        return static_cast<int>(childEngine.RunBackup(context, CourseOf('A')).result);
    });
    EXPECT_EQ(result, static_cast<int>(RunResult::CompletedWithFailures));
    EXPECT_EQ(StateOutsideCopies(), before);
    EXPECT_THAT(
        LogText(),
        HasSubstr("KobexProf A: コピー元の読み込みに失敗しました: " + dir.Utf8("src/locked.txt") + ": "));
    RunReport report;
    report.copyFolder = dir.Utf8("dst/KobexA20240305070809");
#endif
    EXPECT_FALSE(fs::exists(Copy(report) / "locked.txt"));
    EXPECT_EQ(ReadFileBytes(Copy(report) / "a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(Copy(report) / "sub/b.txt"), "b");
    // A run in which single files failed still records the source time.
    store = std::make_unique<settings::ProfileStore>(SettingsFile());
    EXPECT_TRUE(HasRecordedTime());
}

TEST_F(BadInputTest, AFileThatVanishesBetweenListingAndCopying) {
    WriteFileBytes(dir / "src/sub/vanishing.txt", "soon gone");
    FakeEventPump pump;
    context.pump = &pump;
    // The first event comes after the source folder was listed.
    pump.OnEvent([&](int call) {
        if (call == 1) {
            fs::remove(dir / "src/sub/vanishing.txt");
            fs::remove(dir / "src/a.txt");
        }
    });
    // The source itself changes here, so only the copies are compared.
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::CompletedWithFailures);
    EXPECT_EQ(report.failures, 1);  // a.txt; the listing of sub came after the removal
    EXPECT_THAT(LogText(),
                HasSubstr("KobexProf A: コピー元の読み込みに失敗しました: " + dir.Utf8("src/a.txt")));
    EXPECT_EQ(ReadFileBytes(Copy(report) / "sub/b.txt"), "b");
    EXPECT_FALSE(fs::exists(Copy(report) / "a.txt"));
}

// A file too large for the destination (FAT32 takes nothing of 4 GiB or more;
// here a per-process limit on the file size gives the same EFBIG) is one entry
// the destination refuses: it is left out and said so, and the copy is kept,
// since no copy on that destination could ever hold the file.
TEST_F(BadInputTest, AFileTooLargeForTheDestinationIsLeftOutAndTheCopyKept) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file size limit; the injected faults cover it";
#else
    WriteFileBytes(dir / "src/big.bin", std::string(std::size_t{4} * 1024 * 1024, 'b'));
    WriteFileBytes(dir / "src/small.txt", "small");
    fs::create_directories(dir / "dst/KobexA20240101120000");
    WriteFileBytes(dir / "dst/KobexA20240101120000/small.txt", "older");
    SetCountLimit("KobexProf A", 1);
    // Files may grow to 1 MiB: the settings file and the log fit, big.bin does not.
    const int result = RunInChild({.maxFileSize = std::uint64_t{1024} * 1024}, [&] {
        settings::ProfileStore childStore(SettingsFile());
        RunLog childLog(LogFile());
        BackupEngine childEngine(childStore, childLog, clock);
        const RunReport report = childEngine.RunBackup(context, CourseOf('A'));
        return report.refusedEntries == 1 ? static_cast<int>(report.result) : 100;
    });
    EXPECT_EQ(result, static_cast<int>(RunResult::CompletedWithFailures)) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: コピー先への書き込みに失敗しました: " +
                                     dir.Utf8("dst/KobexA20240305070809.partial/big.bin")));
    EXPECT_THAT(LogText(), HasSubstr("バックアップ先がこの名前またはこの大きさのファイルを扱えない"));
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305070809/small.txt"), "small");
    EXPECT_FALSE(fs::exists(dir / "dst/KobexA20240305070809/big.bin"));
    store = std::make_unique<settings::ProfileStore>(SettingsFile());
    EXPECT_TRUE(HasRecordedTime());
#endif
}

#ifdef _WIN32
// Files whose data is not on this computer (offline files, cloud placeholders)
// are skipped with a log line; the run does not fail for them.
TEST_F(BadInputTest, AFileWhoseDataIsNotOnThisComputerIsSkippedWithoutFailing) {
    WriteFileBytes(dir / "src/cloud.txt", "placeholder");
    const std::wstring path = (dir / "src/cloud.txt").wstring();
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_OFFLINE));
    if ((::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_OFFLINE) == 0) {
        GTEST_SKIP() << "this system does not keep the offline attribute";
    }
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(ReadFileBytes(Copy(report) / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(Copy(report) / "cloud.txt"));
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: " + dir.Utf8("src/cloud.txt") +
                                     " はデータがこのコンピューターにないため、コピーしませんでした"));
}
#endif

TEST_F(BadInputTest, AFolderListedWhereAFileIsExpected) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/sub"), dir.Utf8("src/a.txt")}, DestinationValue("dst"));
    const RunReport report = RunExpectingFault(RunResult::CompletedWithFailures,
                                               "ファイルのはずがフォルダーのため、コピーしませんでした");
    EXPECT_EQ(report.filesCopied, 1);
    EXPECT_FALSE(fs::exists(Copy(report) / "sub"));
}

TEST_F(BadInputTest, MissingAndRelativeListedFiles) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/missing.txt"), "relative.txt"},
                  DestinationValue("dst"));
    const RunReport report =
        RunExpectingFault(RunResult::CompletedWithFailures, "完全なパスではないため、コピーしませんでした");
    EXPECT_EQ(report.filesCopied, 1);
    EXPECT_EQ(report.failures, 2);
    EXPECT_THAT(LogText(), HasSubstr(dir.Utf8("src/missing.txt")));
}

TEST_F(BadInputTest, FilesFromDifferentFoldersWithTwoOfTheSameName) {
    fs::create_directories(dir / "other");
    WriteFileBytes(dir / "other/b.txt", "other b");
    WriteFileBytes(dir / "other/c.txt", "c");
    SetFileCourse("KobexProf A",
                  {dir.Utf8("src/sub/b.txt"), dir.Utf8("other/c.txt"), dir.Utf8("other/b.txt")},
                  DestinationValue("dst"));
    const RunReport report = RunExpectingFault(RunResult::CompletedWithFailures,
                                               "前に並ぶ同じ名前のファイルをコピーの中で置き換えます");
    EXPECT_EQ(report.filesCopied, 3);
    EXPECT_EQ(ReadFileBytes(Copy(report) / "b.txt"), "other b");  // the later one
    EXPECT_EQ(ReadFileBytes(Copy(report) / "c.txt"), "c");
}

TEST_F(BadInputTest, ASymbolicLinkLoopInTheSource) {
    std::error_code ec;
    fs::create_directory_symlink("..", dir / "src/sub/loop", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    fs::create_directory_symlink(dir / "src", dir / "src/again");
    fs::create_symlink(dir / "src/sub/loop", dir / "src/chain");
    const TreeState before = StateOutsideCopies();
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(report.filesCopied, 5);
    EXPECT_EQ(StateOutsideCopies(), before);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Copy(report) / "sub/loop")));
    // The unchanged test walks the same tree without following the links.
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
}

// Names whose Shift-JIS second byte is a backslash (表 0x95 0x5C, ソ 0x83 0x5C,
// 能 0x94 0x5C) are stored through the settings file and still split at the real
// separators.
TEST_F(BadInputTest, JapaneseNamesWithABackslashByteTravelThroughTheSettingsFile) {
    fs::create_directories(dir / "ソ表");
    WriteFileBytes(dir / "ソ表/能.txt", "能");
    WriteFileBytes(dir / "ソ表/表ソ.txt", "表ソ");
    SetFileCourse("KobexProf A", {dir.Utf8("ソ表/能.txt"), dir.Utf8("ソ表/表ソ.txt")},
                  DestinationValue("dst"));
    const std::string onDisk = ReadFileBytes(SettingsFile());
    const std::string storedAsShiftJis =
        std::string("\x83\x5c\x95\x5c") + platform::kPathSeparator + "\x94\x5c.txt????";
    ASSERT_NE(onDisk.find(storedAsShiftJis), std::string::npos) << "stored as Shift-JIS";
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(Copy(report) / platform::PathFromUtf8("能.txt")), "能");
    EXPECT_EQ(ReadFileBytes(Copy(report) / platform::PathFromUtf8("表ソ.txt")), "表ソ");
}

TEST_F(BadInputTest, NamesThatShiftJisCannotHold) {
    const std::vector<std::string> names = {"한국어.txt", "emoji😀.txt", "𠮷野家.txt"};
    fs::create_directories(dir / "src/Ελλάδα😀");
    std::vector<std::string> list;
    for (const auto& name : names) {
        WriteFileBytes(dir / ("src/Ελλάδα😀/" + name), name);
        list.push_back(dir.Utf8("src/Ελλάδα😀/" + name));
    }
    SetFileCourse("KobexProf A", list, DestinationValue("dst"));
    ASSERT_EQ(ReadFileBytes(SettingsFile()).rfind("\xEF\xBB\xBF", 0), 0U)
        << "rewritten as UTF-8 with the mark";
    RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    for (const auto& name : names) {
        EXPECT_EQ(ReadFileBytes(Copy(report) / platform::PathFromUtf8(name)), name);
    }
    SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    context.now = Tick(9, 0, 0);
    report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(Copy(report) / platform::PathFromUtf8("Ελλάδα😀/" + names[1])), names[1]);
}

}  // namespace
}  // namespace harukopier::backup::testing
