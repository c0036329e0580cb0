// What the user is told: boxes for stored times that stop a course, once and
// never stacked; notifications for runs with failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/problem_reporter.h"
#include "app/report_texts.h"
#include "core/app/main_window_fixture.h"
#include "platform/path_text.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
namespace key = settings::key;

// Feeds timer ticks and finished runs in and checks which message boxes and tray notices the fake
// front end records, how often and when. The first tests drive the main window with ticks of two
// courses that have no reference time, so that a stored-time fault has to become a box, one at a
// time. The later ones build run reports by hand and pass them to a separate ProblemReporter or
// straight to RunFailureText. A reporter remembers what it has told, so the order of the calls
// within a test decides what counts as news.
class ReportsTest : public MainWindowTest {
protected:
    // C backs up every minute; D every N + 1 days at 9:00. Neither has a reference time.
    void SetUp() override {
        // This override replaces the base SetUp, so without this call the fake front end would not
        // be connected to the window.
        MainWindowTest::SetUp();
        world.MakeFolderCourse(CourseOf('C'));
        world.Set(CourseOf('C'),
                  {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}});
        world.MakeFolderCourse(CourseOf('D'));
        world.Set(CourseOf('D'), {{key::kByDay, "1"}, {key::kEveryNDays, "1"}, {key::kHour, "9"}});
        // The settings have to be in the file by now: Start arms timers only for courses that are
        // active when it runs.
        dlg.Start();
    }

    void Tick(schedule::TimerId id) {
        clock.Advance(1);
        front.Fire(id);
    }

    // A day timer's tick when the next full hour begins (the day rules look at the
    // day reference only then).
    void HourTick(schedule::TimerId id) {
        // The integer division drops the started part of the hour. 08:00:04 becomes 09:00:00, and
        // an exact 08:00:00 also moves on a whole hour, so repeated calls always reach a new hour.
        clock.Set((clock.Now() / 3600 + 1) * 3600);
        front.Fire(id);
    }
};

// The memory of a told fault is tied to the stored values: equal values stay quiet, other bad
// values are told again, and a readable time in between makes even known bad values news. The
// expected box count therefore goes 1, 2, 2, 3.
TEST_F(ReportsTest, AnUnconvertibleReferenceIsToldOnceUntilItsKeysChange) {
    for (int i = 0; i < 5; ++i) {
        Tick(testing::IntervalTimer('C'));
    }
    ASSERT_EQ(front.boxes.size(), 1U);
    EXPECT_EQ(front.boxes[0].icon, BoxIcon::Stop);
    EXPECT_NE(front.boxes[0].text.find("C\u3000コース"), std::string::npos);
    EXPECT_NE(front.boxes[0].text.find("yEar, mOn"), std::string::npos);
    EXPECT_TRUE(world.CopyFolders(CourseOf('C')).empty());
    EXPECT_EQ(world.Int(CourseOf('C'), "yEar"), -999) << "nothing written";

    world.Set(CourseOf('C'), {{"yEar", "1800"}});  // other values, still unconvertible
    // Two ticks but only one more box: the first tells the changed values, the second finds them
    // already told.
    Tick(testing::IntervalTimer('C'));
    Tick(testing::IntervalTimer('C'));
    EXPECT_EQ(front.boxes.size(), 2U);

    // A good reference read by one tick is what clears the memory. Without this tick the bad
    // values set next would follow directly on the ones already told.
    world.SetTime(CourseOf('C'), settings::kIntervalReferenceKeys, clock.Now());
    Tick(testing::IntervalTimer('C'));
    EXPECT_EQ(front.boxes.size(), 2U);
    // The same bad values as in the second box come back.
    world.Set(CourseOf('C'),
              {{"yEar", "1800"}, {"mOn", "0"}, {"dAy", "0"}, {"hOu", "0"}, {"mIn", "0"}, {"sEc", "0"}});
    Tick(testing::IntervalTimer('C'));
    EXPECT_EQ(front.boxes.size(), 3U);
}

// C's fault opens a box, and while it is open the callback delivers more ticks of C and the hour
// ticks that bring up D's fault. D's fault has to be kept and shown after C's box closes, not
// dropped and not stacked. The callback runs again inside D's box, which must not bring a third.
TEST_F(ReportsTest, ABoxIsNeverOpenedOverAnOpenOne) {
    front.whileBoxOpen = [&](const MessageBoxRequest&) {
        // The box's own loop keeps delivering ticks of every course.
        for (int i = 0; i < 3; ++i) {
            Tick(testing::IntervalTimer('C'));
            HourTick(testing::DayTimer('D'));
        }
    };
    Tick(testing::IntervalTimer('C'));

    // The greatest number of boxes open at the same moment; the size of boxes alone could not tell
    // stacked boxes from successive ones.
    EXPECT_EQ(front.deepestBoxes, 1);
    ASSERT_EQ(front.boxes.size(), 2U) << "D's fault waited until C's box had closed";
    EXPECT_NE(front.boxes[0].text.find("C\u3000コース"), std::string::npos);
    EXPECT_NE(front.boxes[1].text.find("D\u3000コース"), std::string::npos);
    EXPECT_NE(front.boxes[1].text.find("yEar2"), std::string::npos);

    // With the callback gone these ticks arrive while no box is open, so a quiet D shows that its
    // fault counts as told, not merely as held back.
    front.whileBoxOpen = nullptr;
    for (int i = 0; i < 5; ++i) {
        HourTick(testing::DayTimer('D'));
    }
    EXPECT_EQ(front.boxes.size(), 2U);
}

// The tick inside the open menu finds C's fault, but the box has to wait. It must appear when the
// menu closes, without a further tick to trigger it.
TEST_F(ReportsTest, NoBoxOpensOverThePopupMenu) {
    front.whileMenuOpen = [&] {
        Tick(testing::IntervalTimer('C'));
        EXPECT_TRUE(front.boxes.empty());
    };
    dlg.OnTrayClick(TrayClick::Context);
    EXPECT_EQ(front.boxes.size(), 1U) << "shown once the menu had closed";
}

TEST_F(ReportsTest, NoBoxOpensOverTheBoxesOfACourseDialog) {
    // A's dialog asks a question, then shows a message; C's fault turns up meanwhile.
    int asked = 0;
    front.whileCourseDialogOpen = [&](char) {
        for (int box = 0; box < 2; ++box) {
            front.DialogBox([&] {
                ++asked;
                // Counted afresh for each dialog box, because C's box may legitimately appear
                // between the two. What must not happen is that the number grows while a dialog
                // box is open.
                const std::size_t shown = front.boxes.size();
                Tick(testing::IntervalTimer('C'));
                EXPECT_EQ(front.boxes.size(), shown) << "a box over the dialog's box " << box;
            });
        }
    };
    dlg.OnCommand(Command::OpenCourse('A'));

    EXPECT_EQ(asked, 2);
    EXPECT_EQ(front.deepestBoxes, 1);
    ASSERT_EQ(front.boxes.size(), 1U) << "shown once, after the dialog's first box had closed";
    EXPECT_NE(front.boxes[0].text.find("C\u3000コース"), std::string::npos);
}

using backup::RunResult;

// Three copied files are a fixed filler. A failure to record the source time is itself one of the
// failures, so a report with that flag set needs a count of at least 1.
backup::RunReport Report(RunResult result, int failures, bool sourceTimeNotRecorded) {
    backup::RunReport report;
    report.result = result;
    report.filesCopied = 3;
    report.failures = failures;
    report.sourceTimeNotRecorded = sourceTimeNotRecorded;
    return report;
}

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A run refused for lack of space copies nothing, hence the reset of the count that Report fills
// in. The two sizes go into the text of the refusal; the low-disk warning depends on freeSpace,
// which stays unset here.
backup::RunReport SpaceReport(backup::RunResult result, std::uint64_t needed, std::uint64_t free) {
    backup::RunReport report = Report(result, 0, false);
    report.filesCopied = 0;
    report.bytesNeeded = needed;
    report.bytesFree = free;
    return report;
}

// The failure count is the sum of all three kinds, and the text has to take the special kinds out
// again. Refused(0, 2, 1) has 3 failures, of which 2 are told as kept earlier versions and only 1
// as not copied.
backup::RunReport Refused(int refused, int earlierKept, int otherFailures) {
    backup::RunReport report =
        Report(RunResult::CompletedWithFailures, refused + earlierKept + otherFailures, false);
    report.refusedEntries = refused;
    report.earlierVersionsKept = earlierKept;
    return report;
}

// The run completed without a failure and still has something to tell, so the text cannot depend
// on the result and the failure count alone.
backup::RunReport OverCapacity() {
    backup::RunReport report = Report(backup::RunResult::Completed, 0, false);
    report.newestOverCapacity = true;
    return report;
}

// An empty list in says means that the whole text must be empty, not merely that nothing is
// checked.
struct FailureTextCase {
    const char* name;
    backup::RunReport report;
    std::vector<std::string> says;
    std::vector<std::string> saysNot;
};

// Each case gives parts that must occur and parts that must not, so the wording around them can
// change freely. The source time's own failure is left out of the number of uncopied files: 3
// failures with the flag set read as 2 files, and 1 failure with the flag set names no file at
// all.
TEST(RunFailureTextTest, SaysWhatFailed) {
    const std::string copied = "件のファイルまたはフォルダーをコピーできませんでした";
    const std::string settingsFile = "設定ファイルに書き込めなかった";
    const FailureTextCase cases[] = {
        {"everything copied", Report(RunResult::Completed, 0, false), {}, {}},
        {"nothing new", Report(RunResult::Unchanged, 0, false), {}, {}},
        {"files that could not be copied",
         Report(RunResult::CompletedWithFailures, 2, false),
         {"2 " + copied},
         {settingsFile}},
        {"only the settings file failed",
         Report(RunResult::CompletedWithFailures, 1, true),
         {settingsFile, "バックアップ元の日時を記録できませんでした", "コピーはできました"},
         {copied}},
        {"files and the settings file failed",
         Report(RunResult::CompletedWithFailures, 3, true),
         {"2 " + copied, settingsFile},
         {"3 " + copied, "コピーはできました"}},
        {"the destination failed during the copy",
         Report(RunResult::CopyIncomplete, 1, false),
         {"今回のコピーは不完全です", "バックアップ先に書き込めなくなった",
          "以前のコピーは消さずに残しました"},
         {copied}},
        {"the copy would not fit",
         SpaceReport(RunResult::NotEnoughSpace, 3 * kGiB + kGiB / 2, kGiB / 4),
         {"空き容量が足りないため", "必要 3.5 GB", "空き 256.0 MB", "以前のコピーはそのまま残してあります"},
         {copied}},
        {"the newest copy alone is over the capacity limit",
         OverCapacity(),
         {"最新のコピーだけで容量の上限を超えています"},
         {copied}},
        {"entries the destination cannot hold",
         Refused(3, 0, 0),
         {"バックアップ先に保存できない 3 件", "使えない名前", "大きすぎるファイル",
          "大文字と小文字だけが違う名前"},
         {copied, "以前のコピーにある版"}},
        {"unreadable entries whose earlier version was kept, and other failures",
         Refused(0, 2, 1),
         {"読み取れなかった 2 件は、以前のコピーにある版を残しました", "1 " + copied},
         {"保存できない"}},
        {"the source vanished during the copy",
         Report(RunResult::SourceLost, 1, false),
         {"バックアップ元が見つからなくなった", "今回のコピーは不完全です",
          "以前のコピーは消さずに残しました"},
         {copied}},
        {"stopped because the program ends", Report(RunResult::Stopped, 0, false), {}, {}},
        {"refused as already running", Report(RunResult::AlreadyRunning, 0, false), {}, {}},
    };
    for (const FailureTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = RunFailureText(c.report);
        // Works in both directions: a case that expects words fails on an empty text, and a case
        // that expects silence fails on any text.
        EXPECT_EQ(text.empty(), c.says.empty()) << text;
        for (const std::string& part : c.says) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        }
        for (const std::string& part : c.saysNot) {
            EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << text;
        }
    }
}

// The clock stands still between the two calls, so the hourly reminder of a lasting failure cannot
// add a second notice.
TEST_F(ReportsTest, AnIncompleteCopyIsNotifiedAsSuchOnce) {
    // The engine's own run-log line says what became of the copy; the notice says it to the user.
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    schedule::Outcome outcome;
    outcome.runs.push_back({&CourseOf('F'), Report(RunResult::CopyIncomplete, 1, false)});

    reporter.Take(outcome);
    reporter.Take(outcome);

    ASSERT_EQ(front.notices.size(), 1U) << "the same result again is not news";
    EXPECT_EQ(front.notices[0].courseLetter, 'F');
    EXPECT_NE(front.notices[0].title.find("F\u3000コース"), std::string::npos);
    EXPECT_NE(front.notices[0].text.find("今回のコピーは不完全です"), std::string::npos);
    EXPECT_NE(front.notices[0].text.find("以前のコピーは消さずに残しました"), std::string::npos);
}

// Both outcomes have the same course and the same result value and differ in the failure count and
// the source time flag. Comparing the result value alone would swallow the second notice.
TEST_F(ReportsTest, AFailedSourceTimeAfterFailedCopiesIsNews) {
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    schedule::Outcome copies;
    copies.runs.push_back({&CourseOf('F'), Report(RunResult::CompletedWithFailures, 2, false)});
    schedule::Outcome sourceTime;
    sourceTime.runs.push_back({&CourseOf('F'), Report(RunResult::CompletedWithFailures, 1, true)});

    reporter.Take(copies);
    reporter.Take(sourceTime);

    ASSERT_EQ(front.notices.size(), 2U);
    EXPECT_NE(front.notices[1].text.find("設定ファイル"), std::string::npos);
}

TEST_F(ReportsTest, ALowDiskIsToldOnceUntilTheFreeSpaceWasAboveOneGigabyte) {
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    // Each call is one pass with a single successful run, so a notice can come only from the free
    // space.
    const auto take = [&](char letter, std::optional<std::uint64_t> free) {
        backup::RunReport report = Report(RunResult::Completed, 0, false);
        report.freeSpace = free;
        schedule::Outcome outcome;
        outcome.runs.push_back({&CourseOf(letter), report});
        reporter.Take(outcome);
    };
    // The first value is told; the second is lower but the disk was already low, so it stays
    // quiet. F's value is one byte under the limit and is told although E was told before, which
    // makes two notices.
    take('E', kGiB / 2);
    take('E', kGiB / 3);
    take('E', std::nullopt);  // the warning switched off: no news either way
    take('F', kGiB - 1);      // each course on its own
    ASSERT_EQ(front.notices.size(), 2U);
    EXPECT_EQ(front.notices[0].courseLetter, 'E');
    EXPECT_NE(front.notices[0].title.find("E\u3000コース"), std::string::npos);
    EXPECT_NE(front.notices[0].text.find("残り 512.0 MB"), std::string::npos) << front.notices[0].text;
    EXPECT_EQ(front.notices[1].courseLetter, 'F');

    // The limit itself counts as enough and ends E's low state, so the same half gigabyte as at
    // the start is news again.
    take('E', kGiB);  // exactly 1 GiB is enough
    take('E', kGiB / 2);
    EXPECT_EQ(front.notices.size(), 3U);
}

TEST_F(ReportsTest, AFullDestinationIsToldWithTheRunThatDidNotStart) {
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    backup::RunReport report = SpaceReport(RunResult::NotEnoughSpace, 2 * kGiB, kGiB / 2);
    // Set in addition to bytesFree: that one belongs to the refusal, this one triggers the
    // low-disk line. With both, the single notice has to carry both sentences.
    report.freeSpace = kGiB / 2;
    schedule::Outcome outcome;
    outcome.runs.push_back({&CourseOf('G'), report});
    reporter.Take(outcome);
    reporter.Take(outcome);
    ASSERT_EQ(front.notices.size(), 1U) << "the run and the disk in one notice, once";
    EXPECT_NE(front.notices[0].text.find("空き容量が足りないため"), std::string::npos);
    EXPECT_NE(front.notices[0].text.find("残り 512.0 MB"), std::string::npos);
}

// E fails and is low on space, F succeeds and is only low on space. The title names E alone
// because only E failed, while the text has a line for each of the three findings.
TEST_F(ReportsTest, ALowDiskNeverHidesAFailureOfTheSamePass) {
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    backup::RunReport incomplete = Report(RunResult::CopyIncomplete, 1, false);
    incomplete.freeSpace = kGiB / 4;
    backup::RunReport lowDisk = Report(RunResult::Completed, 0, false);
    lowDisk.freeSpace = kGiB / 2;
    schedule::Outcome outcome;
    outcome.runs.push_back({&CourseOf('E'), incomplete});
    outcome.runs.push_back({&CourseOf('F'), lowDisk});
    reporter.Take(outcome);

    ASSERT_EQ(front.notices.size(), 1U);
    const Notice& notice = front.notices[0];
    EXPECT_EQ(notice.title, "E コースのバックアップに失敗しました");
    EXPECT_EQ(notice.courseLetter, 0) << "about more than one course";
    for (const std::string part : {"E\u3000コース: バックアップ先に書き込めなくなった",
                                   "E\u3000コース: バックアップ先の空き容量が残り 256.0 MB",
                                   "F\u3000コース: バックアップ先の空き容量が残り 512.0 MB"}) {
        EXPECT_NE(notice.text.find(part), std::string::npos) << part << " in " << notice.text;
    }
    EXPECT_EQ(notice.openOnClick, platform::Utf8FromPath(world.log.file()));

    // Only a low disk: told without pointing at the run log.
    ProblemReporter fresh(front, front, world.log, clock, "Harukopier");
    schedule::Outcome low;
    low.runs.push_back({&CourseOf('F'), lowDisk});
    fresh.Take(low);
    ASSERT_EQ(front.notices.size(), 2U);
    EXPECT_EQ(front.notices[1].title, "F\u3000コースのバックアップ");
    EXPECT_TRUE(front.notices[1].openOnClick.empty());
}

// Silence has to hold for both ways out: the failed run would give a notice and the stored-time
// fault a box. The pass is a back up now, which otherwise ends with a notice even when every run
// succeeded.
TEST_F(ReportsTest, NothingIsShownOnceTheProgramEnds) {
    ProblemReporter reporter(front, front, world.log, clock, "Harukopier");
    reporter.Silence();
    schedule::Outcome outcome;
    outcome.runs.push_back({&CourseOf('E'), Report(RunResult::CopyIncomplete, 1, false)});
    outcome.faults.push_back({&CourseOf('E'), schedule::StoredTime::IntervalReference, {}});
    reporter.Take(outcome, Pass::BackupNow);
    EXPECT_TRUE(front.notices.empty());
    EXPECT_TRUE(front.boxes.empty());
}

}  // namespace
}  // namespace harukopier::app
