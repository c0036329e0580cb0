// The run log: stamped lines, roll-over, and a log that cannot be written.

#include "backup/run_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "backup_fixture.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Writes real log files in a temporary folder and reads their bytes back, so the exact text on
// disk is what counts. Three tests drive the log directly, with its default or a small size limit.
// The last hands a log to a backup engine and checks that the copy completes while the log keeps
// its write error for the caller to read.
TEST(RunLogTest, LinesCarryTheLocalDateAndTime) {
    TempDir dir;
    RunLog log(dir / "Harukopier.log");
    log.Line("first");
    log.Failure("KobexProf C", platform::OsError{2, "No such file", "コピー元の読み込み", "/x/y"});
    // Code 0 means no system error number: the expected line ends after the message, where the
    // failure above ends in "(2)".
    log.Failure("KobexProf C",
                platform::OsError{0, "完全なパスではないため、コピーしませんでした", "コピー", "x"});
    const std::string text = ReadFileBytes(dir / "Harukopier.log");
    // regex_match must cover the whole text, so an extra or missing line fails too.
    EXPECT_TRUE(std::regex_match(
        text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d first\n"
                         "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d KobexProf C: "
                         "コピー元の読み込みに失敗しました: /x/y: No such file \\(2\\)\n"
                         "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d KobexProf C: "
                         "コピーに失敗しました: x: 完全なパスではないため、コピーしませんでした\n")))
        << text;
    EXPECT_FALSE(log.lastWriteError().has_value());
}

TEST(RunLogTest, RollsOverBeforeTheLimitWouldBePassed) {
    TempDir dir;
    RunLog log(dir / "run.log", 200);
    const std::string line(50, 'x');  // 72 bytes a line with the stamp: two fit
    for (int i = 0; i < 5; ++i) {
        log.Line(line + std::to_string(i));
    }
    const std::string current = ReadFileBytes(dir / "run.log");
    const std::string rolled = ReadFileBytes(dir / "run.log.1");
    EXPECT_LE(current.size(), 200U);
    EXPECT_LE(rolled.size(), 200U);
    // Lines 0 and 1 went at the second roll-over: one older file is kept.
    EXPECT_THAT(rolled, Not(HasSubstr(line + "1")));
    EXPECT_THAT(rolled, HasSubstr(line + "2"));
    EXPECT_THAT(rolled, HasSubstr(line + "3"));
    EXPECT_THAT(current, HasSubstr(line + "4"));
    EXPECT_THAT(current, Not(HasSubstr(line + "3")));
}

TEST(RunLogTest, TheDefaultLimitIsOneMebibyte) {
    TempDir dir;
    // Ten bytes short of the limit before the log opens: the 33-byte stamped line passes it only
    // if existing contents count.
    WriteFileBytes(dir / "run.log", std::string(1024 * 1024 - 10, 'o'));
    RunLog log(dir / "run.log");
    log.Line("tips it over");
    // The rolled file keeps its old size, so the new line went wholly to the fresh file.
    EXPECT_EQ(fs::file_size(dir / "run.log.1"), 1024U * 1024U - 10U);
    EXPECT_THAT(ReadFileBytes(dir / "run.log"), HasSubstr("tips it over"));
}

TEST_F(BackupTest, ALogThatCannotBeWrittenDoesNotStopTheBackup) {
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    WriteFileBytes(dir / "src/a.txt", "a");
    SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    // The log's path is a folder: every append fails.
    fs::create_directories(dir / "config/blocked.log");
    RunLog blocked(dir / "config/blocked.log");
    BackupEngine blockedEngine(*store, blocked, clock);
    const RunReport report = blockedEngine.RunBackup(context, CourseOf('A'));
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305070809/a.txt"), "a");
    // Stops here if no error was kept, as the next line dereferences the optional.
    ASSERT_TRUE(blocked.lastWriteError().has_value());
    EXPECT_EQ(blocked.lastWriteError()->path, Utf8(dir / "config/blocked.log"));
}

}  // namespace
}  // namespace harukopier::backup::testing
