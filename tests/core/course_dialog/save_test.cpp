// Switching a course on (the three refusals) and saving it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;

// 2004-07-05 09:03:08 in Japan (UTC+9).
constexpr platform::TimeValue kJuly5th2004 = 1088985788;

// Splits a file's bytes into lines so a test can compare order and content without caring how
// lines end. Blank lines are dropped: "[A]\r\n\r\nx=1\r\n" gives {"[A]", "x=1"}. A key written in
// the wrong place still shows up, because the order is kept.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        // std::getline removes the LF but leaves the CR of a CRLF pair. The empty test has to come
        // first, since back() on an empty string is undefined.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

using CourseDialogTimerStart = CourseDialogTest;

// The cases fix the order of the checks: trigger first, then source, then destination. A course
// lacking several of them is told about the earliest alone, so the row with a trigger but neither
// path expects the source message.
TEST_F(CourseDialogTimerStart, RefusalsComeInOrderAndClearTheCheck) {
    struct Case {
        std::string name;
        int trigger;  // 0: none, else the check that is on
        bool source;
        bool dest;
        std::string refusal;  // "" = the check stays on
    };
    const Case cases[] = {
        {"no trigger, nothing else either", 0, false, false, "タイミングタグの設定が必要です。"},
        {"no trigger but source and destination", 0, true, true, "タイミングタグの設定が必要です。"},
        {"no source, no destination", id::kStartupCheck, false, false,
         "入出力タグの出力元を指定してください。"},
        {"no source", id::kIntervalCheck, false, true, "入出力タグの出力元を指定してください。"},
        {"no destination", id::kDayCheck, true, false, "入出力タグの出力先を指定してください。"},
        {"all given", id::kStartupCheck, true, true, ""},
        {"all given, by day", id::kDayCheck, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view drops the boxes and check states of the previous case. The store is not
        // reset, which is why each pass writes all the keys it depends on, zeros and empty texts
        // included.
        m_view = FakeCourseDialogView();
        StoreInt(key::kAtStartup, c.trigger == id::kStartupCheck ? 1 : 0);
        StoreInt(key::kByInterval, c.trigger == id::kIntervalCheck ? 1 : 0);
        StoreInt(key::kByDay, c.trigger == id::kDayCheck ? 1 : 0);
        // With same-as-source off the destination is read on its own, so a case can have a source
        // and still lack a destination.
        StoreInt(key::kSameAsSource, 0);
        StoreText(key::kSource, c.source ? Path({"data", "a.txt"}) : "");
        StoreText(key::kDestination, c.dest ? WithSeparator(Path({"backup"})) : "");
        Open();
        Click(id::kTimerStartCheck);
        if (c.refusal.empty()) {
            EXPECT_TRUE(m_view.messages.empty());
            EXPECT_TRUE(m_view.IsChecked(id::kTimerStartCheck));
        } else {
            // Exactly one box means the first refusal stops the checking. It is an ASSERT because
            // messages[0] is read next.
            ASSERT_EQ(m_view.messages.size(), 1U);
            EXPECT_EQ(m_view.messages[0].text, c.refusal);
            EXPECT_EQ(m_view.messages[0].buttons, ui::BoxButtons::Ok);
            EXPECT_EQ(m_view.messages[0].icon, ui::BoxIcon::Warning);
            EXPECT_EQ(m_view.messages[0].caption, kCaption);
            EXPECT_FALSE(m_view.IsChecked(id::kTimerStartCheck));
        }
        // Refused or accepted, the click leaves the dialog open.
        EXPECT_FALSE(m_view.endResult.has_value());
    }
}

// The test stores an active course without trigger, source or destination, a state that would be
// refused when switching on. The click turns the check off, and no box may appear.
TEST_F(CourseDialogTimerStart, SwitchingOffIsNeverQuestioned) {
    StoreInt(key::kAction, 1);
    Open();
    Click(id::kTimerStartCheck);
    EXPECT_FALSE(m_view.IsChecked(id::kTimerStartCheck));
    EXPECT_TRUE(m_view.messages.empty());
}

class CourseDialogSave : public CourseDialogTest {
protected:
    // POSIX time zone strings count westward, so "JST-9" means UTC+9. The stored times are local,
    // and the expected hour 09 depends on this zone: in UTC the same instant is 00:03:08.
    ScopedTimeZone m_zone{"JST-9"};
    // A fixed clock makes the written time fields predictable. A test that needs a later time
    // advances it from here.
    void SetUp() override { m_clock.Set(kJuly5th2004); }
};

TEST_F(CourseDialogSave, AnsweringNoWritesNothingAndKeepsTheDialog) {
    StoreInt(key::kAction, 0);
    // The bytes are taken before the dialog opens, so the final comparison also catches a write
    // made by opening, not just one made by the refused save.
    const std::string before = ReadFileBytes(SettingsFile());
    Open();
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    m_view.answers.push_back(ui::BoxAnswer::No);
    Click(id::kSaveButton);
    ASSERT_EQ(m_view.messages.size(), 1U);
    EXPECT_EQ(m_view.messages[0].text, "設定内容を反映させます。");
    EXPECT_EQ(m_view.messages[0].buttons, ui::BoxButtons::YesNo);
    EXPECT_EQ(m_view.messages[0].icon, ui::BoxIcon::Warning);
    EXPECT_EQ(m_view.messages[0].caption, kCaption);
    EXPECT_FALSE(m_view.endResult.has_value());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
}

// Nothing is stored beforehand, so the expected lines are also the defaults of a new course: files
// as the source kind, same-as-source on, every trigger off, the disk warning on.
TEST_F(CourseDialogSave, FirstSaveWritesTheSectionInOrderAndEndsTheDialog) {
    Open();
    SaveWithYes();
    EXPECT_EQ(m_view.endResult, ui::kIdOk);
    ASSERT_EQ(m_view.messages.size(), 1U);
    // Comparing whole vectors checks the spelling, the order and the absence of extra lines at
    // once. Month, day and time parts are padded to two digits, so July is "07". The save time is
    // written twice, once for the interval reference and once for the day reference.
    const std::vector<std::string> expected{
        "[KobexProf A]",
        "yEar=2004",
        "mOn=07",
        "dAy=05",
        "hOu=09",
        "mIn=03",
        "sEc=08",
        "yEar2=2004",
        "mOn2=07",
        "dAy2=05",
        "hOu2=09",
        "mIn2=03",
        "sEc2=08",
        "page1_action=0",
        "page1_radi_file=1",
        "page1_radi_folder=0",
        "page1_che_onaji=1",
        "page1_edi_moto=",
        "page1_edi_saki=",
        "page2_kido_che=0",
        "page2_jikan_che=0",
        "page2_jikan_che_com=1",
        "page2_jikan_che_hun_radi=0",
        "page2_jikan_che_jikan_radi=1",
        "page2_hi_che=0",
        "page2_hi_che_all_radi=1",
        "page2_hi_che_inte_radi=0",
        "page2_hi_che_week_radi=0",
        "page2_hi_che_inte_radi_hi_com=1",
        "page2_hi_che_week_radi_week_com=1",
        "page2_hi_che_hi_com=0",
        "page3_kaisu_che=0",
        "page3_youryo_che=0",
        "page3_kaisu_com=100",
        "page3_youryo_com=1",
        "page3_hard_che=1",
    };
    EXPECT_EQ(Lines(ReadFileBytes(SettingsFile())), expected);

    // Reads both groups back through the settings code, which must turn the padded text into plain
    // numbers: "07" becomes 7 and "08" becomes 8.
    for (const auto& group : {settings::kIntervalReferenceKeys, settings::kDayReferenceKeys}) {
        EXPECT_EQ(settings::ReadTimeFields(m_store, kSection, group),
                  (settings::StoredTimeFields{2004, 7, 5, 9, 3, 8}));
    }
}

// The capacity limit and the disk warning, set on the history page, are stored
// and come back when the course is opened again.
TEST_F(CourseDialogSave, CapacityLimitAndDiskWarningRoundTrip) {
    struct Case {
        bool capacityOn;
        std::string capacity;
        bool diskWarning;
    };
    // The store carries over between cases, so each one starts from what the previous one saved.
    // The second opens with the limit on at "50" and has to switch it off; the third opens with it
    // off and the disk warning already on.
    for (const Case& c : {Case{true, "50", false}, Case{false, "1000", true}, Case{true, "1", true}}) {
        SCOPED_TRACE(c.capacity);
        m_view = FakeCourseDialogView();
        Open();
        Tab(2);
        // A click toggles the check, so it is sent only when the state differs from the wanted
        // one.
        if (m_view.IsChecked(id::kCapacityLimitCheck) != c.capacityOn) {
            Click(id::kCapacityLimitCheck);
        }
        // A case that wants the limit off finds the list disabled here. It switches the check on,
        // picks the item and switches it off again, which shows that the number survives while the
        // limit is off: "1000" is saved beside a "0" for the check.
        if (!m_view.Enabled(id::kCapacityList)) {
            Click(id::kCapacityLimitCheck);  // the list is chosen from while its check is on
            m_view.ChooseItem(id::kCapacityList, c.capacity);
            Click(id::kCapacityLimitCheck);
        } else {
            m_view.ChooseItem(id::kCapacityList, c.capacity);
        }
        if (m_view.IsChecked(id::kDiskWarningCheck) != c.diskWarning) {
            Click(id::kDiskWarningCheck);
        }
        SaveWithYes();
        EXPECT_EQ(StoredText(key::kCapacityLimitOn), c.capacityOn ? "1" : "0");
        EXPECT_EQ(StoredText(key::kCapacityLimit), c.capacity);
        EXPECT_EQ(StoredText(key::kDiskWarning), c.diskWarning ? "1" : "0");

        // With a fresh view, whatever the controls show after opening must have come from the
        // store and not from the dialog just closed.
        m_view = FakeCourseDialogView();
        Open();
        EXPECT_EQ(m_view.IsChecked(id::kCapacityLimitCheck), c.capacityOn);
        EXPECT_EQ(m_view.SelectedItem(id::kCapacityList), c.capacity);
        EXPECT_EQ(m_view.IsChecked(id::kDiskWarningCheck), c.diskWarning);
        Tab(2);
        EXPECT_EQ(m_view.Enabled(id::kCapacityList), c.capacityOn);
    }
}

TEST_F(CourseDialogSave, SaveStoresWhatTheControlsShow) {
    const std::string a = Path({"data", "a.txt"});
    const std::string b = Path({"data", "b.txt"});
    StoreInt(key::kByDay, 1);
    StoreInt(key::kCountLimitOn, 1);
    StoreText(key::kCountLimit, "25");  // begins no item: saved as empty text
    Open();
    m_view.fileAnswers.push_back(std::vector{a, b});
    Click(id::kSourceBrowse);
    // This must follow the browse. The stored by-day trigger, the chosen source and the
    // destination that follows it by default are what let the course be switched on without a
    // refusal.
    Click(id::kTimerStartCheck);
    Tab(1);
    Click(id::kWeeklyRadio);
    m_view.ChooseItem(id::kWeekdayList, "土");
    m_view.ChooseItem(id::kHourList, "23:00");
    Click(id::kStartupCheck);
    Tab(2);
    // The minute moves from 03 to 04 between opening and saving. Finding "04" in both time groups
    // proves that the time is taken at the save and not when the dialog opens.
    m_clock.Advance(60);
    SaveWithYes();

    const std::map<std::string_view, std::string> expected{
        {key::kAction, "1"},
        {key::kSource, a + "????" + b},
        {key::kDestination, WithSeparator(Path({"data"}))},
        {key::kAtStartup, "1"},
        {key::kByDay, "1"},
        {key::kEveryDay, "0"},
        {key::kWeekly, "1"},
        {key::kWeekday, "7"},
        {key::kHour, "23"},
        {key::kCountLimitOn, "1"},
        {key::kCountLimit, ""},
        {"mIn", "04"},
        {"mIn2", "04"},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(StoredText(name), value) << name;
    }
    EXPECT_EQ(m_view.endResult, ui::kIdOk);
}

TEST_F(CourseDialogSave, WeekdayAndHourAreStoredAsNumbers) {
    struct Case {
        std::string weekday, hour;
        int storedWeekday, storedHour;
    };
    // Weekdays are stored as 1 for Sunday up to 7 for Saturday, so Wednesday is 4. The hour is
    // stored as the number before the colon, "9:00" as 9. The first two rows cover both ends of
    // each range.
    const Case cases[] = {{"日", "0:00", 1, 0}, {"土", "23:00", 7, 23}, {"水", "9:00", 4, 9}};
    for (const Case& c : cases) {
        m_view = FakeCourseDialogView();
        StoreInt(key::kByDay, 1);
        StoreInt(key::kWeekly, 1);
        Open();
        Tab(1);
        m_view.ChooseItem(id::kWeekdayList, c.weekday);
        m_view.ChooseItem(id::kHourList, c.hour);
        SaveWithYes();
        // The fallback of -1 lies outside both ranges, so an unwritten key cannot pass for a valid
        // value. That matters most for hour 0.
        EXPECT_EQ(m_store.GetInt(kSection, key::kWeekday, -1), c.storedWeekday) << c.weekday;
        EXPECT_EQ(m_store.GetInt(kSection, key::kHour, -1), c.storedHour) << c.hour;
    }
}

// Switching the source kind empties source and destination but leaves the timer check on. The save
// does not repeat the refusals made when switching on, so action "1" is stored beside two empty
// paths.
TEST_F(CourseDialogSave, ActiveCourseWithItsSourceKindSwitchedIsStoredEmpty) {
    StoreInt(key::kAction, 1);
    StoreInt(key::kAtStartup, 1);
    StoreText(key::kSource, Path({"data", "a.txt"}));
    StoreText(key::kDestination, WithSeparator(Path({"data"})));
    Open();
    Click(id::kFolderRadio);
    SaveWithYes();
    EXPECT_EQ(StoredText(key::kAction), "1");
    EXPECT_EQ(StoredText(key::kSourceIsFiles), "0");
    EXPECT_EQ(StoredText(key::kSourceIsFolder), "1");
    EXPECT_EQ(StoredText(key::kSource), "");
    EXPECT_EQ(StoredText(key::kDestination), "");
}

// An active course that cannot back up as it is saved: one warning box after
// the save says what is missing; the course is saved all the same.
TEST_F(CourseDialogSave, AnActiveCourseThatCannotRunIsSavedWithOneWarning) {
    const std::string source = m_dir.Utf8("data");
    const std::string present = WithSeparator(m_dir.Utf8("backup"));
    // This folder is deliberately not created below, while the other two are. The warning depends
    // on what is really on the disk, so the paths lie in the test's own directory.
    const std::string absent = WithSeparator(m_dir.Utf8("unplugged"));
    std::filesystem::create_directories(m_dir / "data");
    std::filesystem::create_directories(m_dir / "backup");
    // A path that exists but is a file must be reported just like one that does not exist.
    testing::WriteFileBytes(m_dir / "a-file", "not a folder");
    struct Case {
        const char* name;
        int action;
        std::string source;
        std::string dest;
        std::vector<std::string> says;  // empty: no warning
    };
    const std::string noSource = "出力元が指定されていません";
    const std::string noDest = "出力先フォルダが指定されていません";
    const Case cases[] = {
        {"everything there", 1, source, present, {}},
        {"inactive, destination missing", 0, source, absent, {}},
        {"destination missing", 1, source, absent, {"「" + absent + "」", "見つかりません"}},
        {"destination is a file", 1, source, WithSeparator(m_dir.Utf8("a-file")), {"見つかりません"}},
        {"no source", 1, "", present, {noSource}},
        {"neither source nor destination", 1, "", "", {noSource, noDest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view = FakeCourseDialogView();
        StoreInt(key::kAction, c.action);
        StoreInt(key::kAtStartup, 1);
        StoreInt(key::kSourceIsFolder, 1);
        StoreInt(key::kSourceIsFiles, 0);
        // Keeps the stored destination independent of the source; otherwise the destination of
        // each case could not be set freely.
        StoreInt(key::kSameAsSource, 0);
        StoreText(key::kSource, c.source);
        StoreText(key::kDestination, c.dest);
        Open();
        SaveWithYes();
        // The first box is the question asked before saving, the second the warning if there is
        // one. Two problems still make one box: the last case expects both phrases in the same
        // text.
        ASSERT_EQ(m_view.messages.size(), c.says.empty() ? 1U : 2U);
        EXPECT_EQ(m_view.endResult, ui::kIdOk) << "saved and closed all the same";
        EXPECT_EQ(StoredText(key::kAction), std::to_string(c.action));
        EXPECT_EQ(StoredText(key::kDestination), c.dest);
        if (c.says.empty()) {
            continue;
        }
        const ui::MessageBoxRequest& warning = m_view.messages[1];
        EXPECT_EQ(warning.buttons, ui::BoxButtons::Ok);
        EXPECT_EQ(warning.icon, ui::BoxIcon::Warning);
        EXPECT_NE(warning.text.find("設定は保存しました"), std::string::npos) << warning.text;
        for (const std::string& part : c.says) {
            EXPECT_NE(warning.text.find(part), std::string::npos) << part << " in " << warning.text;
        }
    }
}

// Puts values the dialog does not own around the course: another section, another course, and
// recorded times inside the very section being saved. A save that rewrote its section from scratch
// would lose the last of these.
TEST_F(CourseDialogSave, OtherSectionsRecordedTimesAndForceFlagStayUntouched) {
    ASSERT_TRUE(m_store.SetInt("Kobex_root", "flag", 1).ok());
    ASSERT_TRUE(m_store.SetString("KobexProf B", key::kCountLimit, "900").ok());
    // This time falls in 2001, so a save that overwrote the recorded group with the clock's 2004
    // date would be noticed.
    ASSERT_TRUE(settings::WriteTimeGroup(m_store, kSection, settings::kRecordedSourceKeys, 1000000000).ok());
    const auto recorded = settings::ReadTimeFields(m_store, kSection, settings::kRecordedSourceKeys);
    Open();
    SaveWithYes();
    EXPECT_EQ(m_store.GetInt("Kobex_root", "flag", -1), 1);
    EXPECT_EQ(m_store.GetString("KobexProf B", key::kCountLimit), "900");
    EXPECT_EQ(settings::ReadTimeFields(m_store, kSection, settings::kRecordedSourceKeys), recorded);
    // Shows that the save really wrote something, so the unchanged values above are not the result
    // of a save that did nothing.
    EXPECT_EQ(StoredText("yEar"), "2004");
}

}  // namespace
}  // namespace harukopier::testing
