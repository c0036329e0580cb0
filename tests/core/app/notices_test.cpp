// What the tray tells without being asked: one notice per pass of runs that
// names every course that failed and where the run log is, the tip that shows
// the failing courses and a running copy, and the summary of back up now.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "core/app/main_window_fixture.h"
#include "platform/path_text.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
namespace fs = std::filesystem;
namespace key = settings::key;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class NoticesTest : public MainWindowTest {
protected:
    // An active course whose source folder is missing: every run of it fails.
    void MissingSource(char letter) {
        world.MakeFolderCourse(CourseOf(letter));
        fs::remove_all(world.dir / (std::string("src") + letter));
    }
    void RestoreSource(char letter) {
        fs::create_directories(world.dir / (std::string("src") + letter));
        testing::WriteFileBytes(world.dir / (std::string("src") + letter) / "back.txt", "back again");
    }
    // Course `letter` backs up every minute from now on.
    void EveryMinute(char letter) {
        world.Set(CourseOf(letter),
                  {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}});
        world.SetTime(CourseOf(letter), settings::kIntervalReferenceKeys, clock.Now());
    }
    void MinuteTick(char letter) {
        clock.Advance(60);
        front.Fire(testing::IntervalTimer(letter));
    }
    std::string LogFile() const { return platform::Utf8FromPath(world.log.file()); }
    std::string Tip() const { return front.tips.empty() ? std::string(kTrayTip) : front.tips.back(); }
};

TEST_F(NoticesTest, OnePassNamesEveryFailedCourseInOneNoticeThatOpensTheLog) {
    for (const char letter : {'A', 'C', 'E'}) {
        MissingSource(letter);
        world.Set(CourseOf(letter), {{key::kAtStartup, "1"}});
    }
    RestoreSource('C');

    dlg.Start();

    ASSERT_EQ(front.notices.size(), 1U) << "each failed course of a pass in the same notice";
    const Notice& notice = front.notices[0];
    EXPECT_TRUE(Has(notice.title, "A, E")) << notice.title;
    EXPECT_TRUE(Has(notice.text, "A\u3000コース: ")) << notice.text;
    EXPECT_TRUE(Has(notice.text, "E\u3000コース: ")) << notice.text;
    EXPECT_FALSE(Has(notice.text, "C\u3000コース")) << "C succeeded";
    EXPECT_TRUE(Has(notice.text, "バックアップ元が見つからない"));
    EXPECT_TRUE(Has(notice.text, LogFile())) << "the full path of the run log: " << notice.text;
    EXPECT_EQ(notice.openOnClick, LogFile());
    EXPECT_EQ(notice.icon, NoticeIcon::Warning);
    EXPECT_EQ(Tip(), "Harukopier — A, E コースが失敗しています");
}

TEST_F(NoticesTest, TheTipShowsAFailingCourseUntilItSucceedsAndAFailureIsRemindedHourly) {
    MissingSource('C');
    EveryMinute('C');
    world.MakeFolderCourse(CourseOf('D'));
    dlg.Start();
    EXPECT_EQ(Tip(), "Harukopier");

    MinuteTick('C');
    ASSERT_EQ(front.notices.size(), 1U);
    EXPECT_EQ(front.notices[0].courseLetter, 'C');
    EXPECT_EQ(front.notices[0].title, "C\u3000コースのバックアップ");
    EXPECT_EQ(Tip(), "Harukopier — C コースが失敗しています");

    // The same failure every minute: the tip keeps showing it, a notice comes
    // again only after an hour.
    for (int minute = 2; minute <= 60; ++minute) {
        MinuteTick('C');
    }
    EXPECT_EQ(front.notices.size(), 1U) << "no notice every minute";
    EXPECT_EQ(Tip(), "Harukopier — C コースが失敗しています");
    MinuteTick('C');
    EXPECT_EQ(front.notices.size(), 2U) << "a failure that lasts an hour is told again";

    // Back up now with C still failing names it too; D's success clears nothing of C's.
    dlg.OnCommand(Command::BackupNow());
    EXPECT_EQ(Tip(), "Harukopier — C コースが失敗しています");

    RestoreSource('C');
    MinuteTick('C');
    EXPECT_EQ(Tip(), "Harukopier") << "a good run clears the course";
    const std::size_t told = front.notices.size();
    fs::remove_all(world.dir / "srcC");
    MinuteTick('C');
    EXPECT_EQ(front.notices.size(), told + 1) << "after a good run a failure is news again";
}

TEST_F(NoticesTest, ACourseSwitchedOffInItsDialogIsNoLongerShownAsFailing) {
    MissingSource('C');
    world.Set(CourseOf('C'), {{key::kAtStartup, "1"}});
    dlg.Start();
    ASSERT_EQ(Tip(), "Harukopier — C コースが失敗しています");
    front.whileCourseDialogOpen = [&](char) { world.Set(CourseOf('C'), {{key::kAction, "0"}}); };
    dlg.OnCommand(Command::OpenCourse('C'));
    EXPECT_EQ(Tip(), "Harukopier");
}

TEST_F(NoticesTest, BackUpNowEndsWithOneNoticeThatSumsUpEveryRun) {
    world.MakeFolderCourse(CourseOf('B'), 4);
    world.MakeFolderCourse(CourseOf('F'), 2);
    world.LetFilesAge();
    dlg.Start();

    dlg.OnCommand(Command::BackupNow());
    ASSERT_EQ(front.notices.size(), 1U) << "success is told too";
    EXPECT_EQ(front.notices[0].title, "今すぐバックアップが終わりました");
    EXPECT_EQ(front.notices[0].icon, NoticeIcon::Information);
    EXPECT_TRUE(Has(front.notices[0].text, "B\u3000コース: 4 ファイル、")) << front.notices[0].text;
    EXPECT_TRUE(Has(front.notices[0].text, "F\u3000コース: 2 ファイル、")) << front.notices[0].text;

    // Again, nothing changed: the copies share every file with the previous ones;
    // D's missing source is named in the same notice.
    MissingSource('D');
    clock.Advance(60);
    dlg.OnTimer(testing::NoCourseTimer());
    dlg.OnCommand(Command::BackupNow());
    ASSERT_EQ(front.notices.size(), 2U);
    const Notice& second = front.notices[1];
    EXPECT_EQ(second.title, "今すぐバックアップ: D コースが失敗しました");
    EXPECT_EQ(second.icon, NoticeIcon::Warning);
    EXPECT_TRUE(Has(second.text, "B\u3000コース: 4 ファイル、")) << second.text;
    EXPECT_TRUE(Has(second.text, "うち 4 ファイルは変更がなく、前回のコピーと共有")) << second.text;
    EXPECT_TRUE(Has(second.text, "D\u3000コース: バックアップ元が見つからない")) << second.text;
    EXPECT_EQ(second.openOnClick, LogFile());
    EXPECT_EQ(Tip(), "Harukopier — D コースが失敗しています");
}

TEST_F(NoticesTest, BackUpNowWithNoActiveCourseSaysSo) {
    dlg.Start();
    dlg.OnCommand(Command::BackupNow());
    ASSERT_EQ(front.notices.size(), 1U);
    EXPECT_TRUE(Has(front.notices[0].text, "何もバックアップしませんでした")) << front.notices[0].text;
    EXPECT_TRUE(front.notices[0].openOnClick.empty());
}

TEST_F(NoticesTest, TheTipFollowsARunningCopyAtMostOncePerSecond) {
    dlg.Start();
    backup::RunProgress& progress = *dlg.context().progress;
    const std::size_t before = front.tips.size();

    progress.Progressed('C', 1, 100);
    ASSERT_EQ(front.tips.size(), before + 1) << "a run that begins shows at once";
    EXPECT_EQ(front.tips.back(), "Harukopier\nC\u3000コース: コピー中 1 ファイル、100 バイト");
    for (int file = 2; file <= 50; ++file) {
        progress.Progressed('C', static_cast<std::uint64_t>(file), 100U * static_cast<std::uint64_t>(file));
    }
    EXPECT_EQ(front.tips.size(), before + 1) << "within the same second the tip stays";
    clock.Advance(1);
    progress.Progressed('C', 51, 3 * 1024 * 1024 + 512 * 1024);
    ASSERT_EQ(front.tips.size(), before + 2);
    EXPECT_EQ(front.tips.back(), "Harukopier\nC\u3000コース: コピー中 51 ファイル、3.5 MB");

    // A run of another course nested in C's shows beside it; each end shows at once.
    progress.Progressed('A', 1, 10);
    EXPECT_EQ(front.tips.back(),
              "Harukopier\nC\u3000コース: コピー中 51 ファイル、3.5 MB\nA\u3000コース: コピー中 1 "
              "ファイル、10 バイト");
    progress.Ended('A');
    progress.Ended('C');
    EXPECT_EQ(front.tips.back(), "Harukopier");
    progress.Ended('C');  // a run that copied nothing ends too
    EXPECT_EQ(front.tips.size(), before + 5) << "an unchanged tip is not set again";
}

}  // namespace
}  // namespace harukopier::app
