// Stored local times that decide what a run backs up, read back in the hour
// that the end of summer time repeats: the recorded source time and the time
// in the name of a copy that has no summary. On Windows the cases run where
// the process's Windows zone is Central European (the Wine suites run them
// again in Europe/Berlin).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/course_state.h"
#include "backup_fixture.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using platform::TimeValue;

constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kJapan = "JST-9";
// 2024-10-27 01:00 UTC: 03:00 CEST becomes 02:00 CET; 02:00 .. 02:59:59 comes twice.
constexpr TimeValue kAutumnChangeUtc = 1729990800;
constexpr TimeValue kMinute = 60;

class AutumnHourTest : public BackupTest {
protected:
    AutumnHourTest() {
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "first");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }

    // A run at `at` on the program's clock, with that tick time; force flag 1
    // for a scheduled run, 0 for one that always copies.
    RunReport RunAt(TimeValue at, int forceFlag) {
        SetForceFlag(forceFlag);
        clock.Set(at);
        context.now = at;
        return Run();
    }

    // glibc's mktime reads a repeated time with the offset of its previous call:
    // a winter time read just before makes it take the later moment.
    static void ReadAWinterTime() { ASSERT_TRUE(platform::FromLocal(2024, 12, 1, 9, 0, 0)); }
};

// Reproduces the report: a time recorded at 02:10 summer time and read as 02:10
// winter time, an hour late, took the edit of 02:40 summer time for backed up.
TEST_F(AutumnHourTest, AnEditAfterARecordedTimeInTheRepeatedHourIsBackedUp) {
    if (!harukopier::testing::ZoneAvailable(kCentralEurope)) {
        GTEST_SKIP() << "the Windows zone is not Central European in this process";
    }
    const harukopier::testing::ScopedTimeZone berlin(kCentralEurope);
    SetLastWrite(dir / "src/a.txt", kAutumnChangeUtc - 50 * kMinute);  // 02:10 CEST
    ASSERT_EQ(RunAt(kAutumnChangeUtc - 40 * kMinute, 0).result, RunResult::Completed) << LogText();
    ASSERT_EQ(settings::ReadTimeFields(*store, "KobexProf A", settings::kRecordedSourceKeys),
              (settings::StoredTimeFields{2024, 10, 27, 2, 10, 1}));

    WriteFileBytes(dir / "src/a.txt", "edited at 02:40 CEST");
    SetLastWrite(dir / "src/a.txt", kAutumnChangeUtc - 20 * kMinute);
    // The next scheduled run comes at 02:30 CET, after the record read as winter time.
    ReadAWinterTime();
    const RunReport next = RunAt(kAutumnChangeUtc + 30 * kMinute, 1);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(next.copyFolder) / "a.txt"), "edited at 02:40 CEST");
    EXPECT_EQ(RunAt(kAutumnChangeUtc + 31 * kMinute, 1).result, RunResult::Unchanged);
}

// A copy made by an earlier version has no summary: when it began is read from
// its name, the tick that started it. A file last written and changed before
// that moment is shared with it; one written after it may have been rewritten
// after that copy read it, and is copied. The copies are named in the machine's
// future, as the files' change times (the machine's clock) must lie before them.
TEST_F(AutumnHourTest, ACopyWithoutSummaryBeganAtTheEarliestMomentItsNameCanMean) {
    struct Case {
        const char* name;
        const char* zone;
        const char* copyFolder;  // made by an earlier version
        TimeValue lastWrite;     // of the file in the source and in that copy
        bool shared;
    };
    const TimeValue tenJst = 1898902800;             // 2030-03-05 10:00:00 JST
    const TimeValue laterAutumnChange = 1919293200;  // 2030-10-27 01:00 UTC, 03:00 CEST
    const Case cases[] = {
        {"half an hour before the name", kJapan, "KobexA20300305100000", tenJst - 30 * kMinute, true},
        {"a minute before the name", kJapan, "KobexA20300305100000", tenJst - kMinute, true},
        {"after the name", kJapan, "KobexA20300305100000", tenJst + 30, false},
        // 02:20 read as summer time is 00:20 UTC; as winter time, 01:20 UTC.
        {"before the first 02:20", kCentralEurope, "KobexA20301027022000", laterAutumnChange - 50 * kMinute,
         true},
        {"between the two 02:20s", kCentralEurope, "KobexA20301027022000", laterAutumnChange - 20 * kMinute,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!harukopier::testing::ZoneAvailable(c.zone)) {
            continue;  // under Wine each zone has a run of its own
        }
        const harukopier::testing::ScopedTimeZone caseZone(c.zone);
        fs::remove_all(dir / "dst");
        fs::remove(CourseStateFile(SettingsFile(), 'A'));
        fs::create_directories(dir / "dst" / c.copyFolder);
        for (const fs::path& file : {dir / "src/a.txt", dir / "dst" / c.copyFolder / "a.txt"}) {
            WriteFileBytes(file, "same");
            SetLastWrite(file, c.lastWrite);
        }

        ReadAWinterTime();
        const RunReport report = RunAt(c.lastWrite + 3600, 0);
        ASSERT_EQ(report.result, RunResult::Completed) << LogText();
        const auto identity = [](const fs::path& file) {
            return platform::InspectFile(Utf8(file)).value().identity;
        };
        EXPECT_EQ(identity(platform::PathFromUtf8(report.copyFolder) / "a.txt") ==
                      identity(dir / "dst" / c.copyFolder / "a.txt"),
                  c.shared);
    }
}

}  // namespace
}  // namespace harukopier::backup::testing
