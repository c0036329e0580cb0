// Opening the dialog on a course: defaults, stored values and their mappings,
// the data exchange and page switching.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/dialog_texts.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;
using ui::Page;

// The controls that the interval check enables and disables together.
const std::vector<int> kIntervalGroup{id::kIntervalCountList, id::kMinutesRadio, id::kHoursRadio};
// The controls that depend on the day check. Two of its lists need their radio as well, so with
// the day check on not all of these are enabled.
const std::vector<int> kDayGroup{id::kHourList,    id::kEveryDayRadio,   id::kEveryNDaysRadio,
                                 id::kWeeklyRadio, id::kDayIntervalList, id::kWeekdayList};

// Filters the control table and keeps its order, so a control added to a page there joins the
// visibility loops below without an edit here.
std::vector<int> ControlsOn(Page page) {
    std::vector<int> ids;
    for (const ui::ControlEntry& control : ui::CourseDialogControls()) {
        if (control.page == page) {
            ids.push_back(control.id);
        }
    }
    return ids;
}

class CourseDialogLoad : public CourseDialogTest {};

// Nothing is stored first, so there is neither a section nor a settings file and each value seen
// is a default.
TEST_F(CourseDialogLoad, CourseWithoutSectionShowsEveryDefault) {
    Open();
    const FakeCourseDialogView& v = m_view;
    // The hours and every-day radios are on although the checks above them are off. The choice
    // within a group is kept apart from whether the group is enabled.
    const std::map<int, bool> checks{
        {id::kTimerStartCheck, false},  {id::kFilesRadio, true},          {id::kFolderRadio, false},
        {id::kSameAsSourceCheck, true}, {id::kStartupCheck, false},       {id::kIntervalCheck, false},
        {id::kMinutesRadio, false},     {id::kHoursRadio, true},          {id::kDayCheck, false},
        {id::kEveryDayRadio, true},     {id::kEveryNDaysRadio, false},    {id::kWeeklyRadio, false},
        {id::kCountLimitCheck, false},  {id::kCapacityLimitCheck, false}, {id::kDiskWarningCheck, true},
    };
    for (const auto& [id, on] : checks) {
        EXPECT_EQ(v.IsChecked(id), on) << id;
    }
    EXPECT_EQ(v.Text(id::kSourceList), "");
    EXPECT_EQ(v.Text(id::kDestField), "");
    // Disabled lists have a selection too, so switching a group on finds an item already chosen.
    const std::map<int, std::string> selections{
        {id::kIntervalCountList, "1"}, {id::kDayIntervalList, "1"}, {id::kWeekdayList, "日"},
        {id::kHourList, "0:00"},       {id::kCountList, "100"},     {id::kCapacityList, "1"},
    };
    for (const auto& [id, item] : selections) {
        EXPECT_EQ(v.SelectedItem(id), item) << id;
    }
    for (const int id : kIntervalGroup) {
        EXPECT_FALSE(v.Enabled(id)) << id;
    }
    for (const int id : kDayGroup) {
        EXPECT_FALSE(v.Enabled(id)) << id;
    }
    EXPECT_FALSE(v.Enabled(id::kCountList));
    EXPECT_FALSE(v.Enabled(id::kCapacityList));
    // Follows from the same-as-source check being on by default: the destination is then not the
    // user's to browse for.
    EXPECT_FALSE(v.Enabled(id::kDestBrowse));
    EXPECT_TRUE(v.Enabled(id::kSourceBrowse));

    // The frame of the dialog: course letter in its font, icon, tabs.
    EXPECT_EQ(v.Text(id::kCourseLetterField), "A");
    EXPECT_EQ(v.control(id::kCourseLetterField).fontFace, "ＭＳ P明朝");
    EXPECT_EQ(v.control(id::kCourseLetterField).fontPoints, 50);
    EXPECT_TRUE(v.programIconShown);
    EXPECT_EQ(v.tabs, (std::vector<std::string>{"入出力", "タイミング", "履歴度"}));
    EXPECT_EQ(v.selectedTab, 0);
    // With no source there is no folder for the destination to follow.
    EXPECT_EQ(m_dialog->sourceFolder(), "");

    // Opening writes nothing.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_TRUE(v.messages.empty());
}

TEST_F(CourseDialogLoad, OpeningShowsTheInputOutputPageOnly) {
    Open();
    for (const int id : ControlsOn(Page::InputOutput)) {
        EXPECT_TRUE(m_view.Shown(id)) << id;
    }
    // The controls of the other two pages exist from the start and are only hidden.
    for (const Page page : {Page::Timing, Page::History}) {
        for (const int id : ControlsOn(page)) {
            EXPECT_FALSE(m_view.Shown(id)) << id;
        }
    }
    for (const int id : {1, 2, 1002, 1010, 1053}) {
        EXPECT_TRUE(m_view.Shown(id)) << id;
    }
}

TEST_F(CourseDialogLoad, StoredWeekdayAndHourSelectTheirItems) {
    struct Case {
        int storedWeekday;
        int storedHour;
        std::string weekday;
        std::string hour;
    };
    // Stored weekdays count from 1 for 日, so 2 is 月 and 7 is 土. Values outside that range (0, 8
    // and -3) fall back to 日. Hours 0 to 23 select their own item, while 24 and -1 fall back to
    // 0:00.
    const Case cases[] = {
        {1, 0, "日", "0:00"},  {0, 1, "日", "1:00"},  {7, 23, "土", "23:00"},
        {8, 24, "日", "0:00"}, {2, -1, "月", "0:00"}, {-3, 12, "日", "12:00"},
    };
    for (const Case& c : cases) {
        StoreInt(key::kWeekday, c.storedWeekday);
        StoreInt(key::kHour, c.storedHour);
        // A new view for each case, so that a selection left by the previous course cannot satisfy
        // the expectation.
        m_view = FakeCourseDialogView();
        Open();
        EXPECT_EQ(m_view.SelectedItem(id::kWeekdayList), c.weekday) << c.storedWeekday;
        EXPECT_EQ(m_view.SelectedItem(id::kHourList), c.hour) << c.storedHour;
    }
}

// A stored text selects an item that begins with it. No count item begins with 25, so nothing is
// selected and the default of 100 does not step in. The text 2 selects the item 2, although 200
// begins with it too.
TEST_F(CourseDialogLoad, StoredListTextsSelectByPrefix) {
    struct Case {
        std::string_view key;
        int listId;
        std::string stored;
        std::string selected;  // "" = no selection
    };
    const Case cases[] = {
        {key::kCountLimit, id::kCountList, "25", ""},
        {key::kCountLimit, id::kCountList, "200", "200"},
        {key::kCountLimit, id::kCountList, "2", "2"},
        {key::kCountLimit, id::kCountList, "10000", "10000"},
        {key::kIntervalCount, id::kIntervalCountList, "45", "45"},
        {key::kIntervalCount, id::kIntervalCountList, "60", ""},
        {key::kDayInterval, id::kDayIntervalList, "31", "31"},
        {key::kCapacityLimit, id::kCapacityList, "1000", "1000"},
        {key::kCapacityLimit, id::kCapacityList, "2000", ""},
    };
    // Keys of earlier cases stay stored. That does no harm, since each case looks only at the list
    // whose key it has just written.
    for (const Case& c : cases) {
        StoreText(c.key, c.stored);
        m_view = FakeCourseDialogView();
        Open();
        EXPECT_EQ(m_view.SelectedItem(c.listId), c.selected) << c.key << "=" << c.stored;
    }
}

TEST_F(CourseDialogLoad, StoredSourceShowsOnePathPerLine) {
    const std::string a = Path({"data", "a.txt"});
    const std::string b = Path({"data", "b.txt"});
    // In the file the paths of one course share a single value with four question marks between
    // them; the view gets a line break in their place.
    StoreText(key::kSource, a + "????" + b);
    StoreText(key::kDestination, WithSeparator(Path({"backup"})));
    Open();
    EXPECT_EQ(m_view.Text(id::kSourceList), a + "\r\n" + b);
    EXPECT_EQ(m_view.Text(id::kDestField), WithSeparator(Path({"backup"})));

    // A single path has no separator, and no line break may be added after it.
    StoreText(key::kSource, a);
    m_view = FakeCourseDialogView();
    Open();
    EXPECT_EQ(m_view.Text(id::kSourceList), a);
}

// A schedule check's value: 1 and 2 show on and enable the group; anything
// outside 0..2 is repaired to 0 in the member.
TEST_F(CourseDialogLoad, ScheduleCheckValuesAreClampedAndEnableTheirGroup) {
    struct Case {
        int stored;
        bool on;
        int member;
    };
    const Case cases[] = {{0, false, 0}, {1, true, 1},   {2, true, 2},
                          {3, false, 0}, {-1, false, 0}, {5, false, 0}};
    // Runs the same values through both checks, because each has its own key, member and group.
    for (const bool dayCheck : {false, true}) {
        for (const Case& c : cases) {
            StoreInt(dayCheck ? key::kByDay : key::kByInterval, c.stored);
            // Holds the other check at 0, so the group and member examined react to the tested
            // value alone.
            StoreInt(dayCheck ? key::kByInterval : key::kByDay, 0);
            StoreInt(key::kWeekly, 1);  // so that the weekday list follows the day check
            m_view = FakeCourseDialogView();
            Open();
            const int check = dayCheck ? id::kDayCheck : id::kIntervalCheck;
            SCOPED_TRACE(::testing::Message() << (dayCheck ? "day " : "interval ") << c.stored);
            EXPECT_EQ(m_view.IsChecked(check), c.on);
            EXPECT_EQ(dayCheck ? m_dialog->byDay() : m_dialog->byInterval(), c.member);
            // The day list is spelled out instead of using kDayGroup, which also holds the day
            // interval list. That list needs the every-N-days radio, which is off here.
            const std::vector<int> group =
                dayCheck ? std::vector<int>{id::kHourList, id::kEveryDayRadio, id::kEveryNDaysRadio,
                                            id::kWeeklyRadio, id::kWeekdayList}
                         : kIntervalGroup;
            for (const int id : group) {
                EXPECT_EQ(m_view.Enabled(id), c.on) << id;
            }
            EXPECT_FALSE(m_view.Enabled(id::kDayIntervalList));  // its radio is off
        }
    }
}

// A click on one schedule check clears the other, but loading does not apply that rule: a course
// stored with both on opens with both on.
TEST_F(CourseDialogLoad, BothScheduleChecksOnEnableBothGroups) {
    StoreInt(key::kByInterval, 1);
    StoreInt(key::kByDay, 1);
    StoreInt(key::kEveryDay, 0);
    StoreInt(key::kEveryNDays, 1);
    Open();
    EXPECT_TRUE(m_view.IsChecked(id::kIntervalCheck));
    EXPECT_TRUE(m_view.IsChecked(id::kDayCheck));
    for (const int id : {id::kIntervalCountList, id::kMinutesRadio, id::kHoursRadio, id::kHourList,
                         id::kEveryDayRadio, id::kEveryNDaysRadio, id::kWeeklyRadio, id::kDayIntervalList}) {
        EXPECT_TRUE(m_view.Enabled(id)) << id;
    }
    // The day check alone is not enough for this list; its weekly radio is off.
    EXPECT_FALSE(m_view.Enabled(id::kWeekdayList));
}

// Unlike the two schedule checks, these keys are not limited to 0..2: both 2 and -4 show as on.
// Loading does not make radios exclusive either, so the files and folder radios can both be on.
TEST_F(CourseDialogLoad, KeysSetFromTheValueShowAnyNonzeroAsOnAndRadiosIndependently) {
    StoreInt(key::kAction, 2);
    StoreInt(key::kSourceIsFiles, 1);
    StoreInt(key::kSourceIsFolder, 1);
    StoreInt(key::kSameAsSource, 0);
    StoreInt(key::kIntervalMinutes, -4);
    // Stored explicitly because the hours radio is on by default, and so is the disk warning
    // below.
    StoreInt(key::kIntervalHours, 0);
    StoreInt(key::kDiskWarning, 0);
    StoreText(key::kCountLimitOn, "x1");  // no leading digits: 0
    Open();
    EXPECT_TRUE(m_view.IsChecked(id::kTimerStartCheck));
    EXPECT_TRUE(m_view.IsChecked(id::kFilesRadio));
    EXPECT_TRUE(m_view.IsChecked(id::kFolderRadio));
    EXPECT_FALSE(m_view.IsChecked(id::kSameAsSourceCheck));
    EXPECT_TRUE(m_view.IsChecked(id::kMinutesRadio));
    EXPECT_FALSE(m_view.IsChecked(id::kHoursRadio));
    EXPECT_FALSE(m_view.IsChecked(id::kDiskWarningCheck));
    EXPECT_FALSE(m_view.IsChecked(id::kCountLimitCheck));
}

TEST_F(CourseDialogLoad, OtherCoursesSectionsAreNotRead) {
    // Written through m_store directly, since the fixture's helpers reach only the section of
    // course A.
    ASSERT_TRUE(m_store.SetInt("KobexProf B", key::kAction, 1).ok());
    ASSERT_TRUE(m_store.SetString("KobexProf B", key::kCountLimit, "900").ok());
    Open("A");
    // Course A has nothing stored, so it must show the defaults and not the values of B.
    EXPECT_FALSE(m_view.IsChecked(id::kTimerStartCheck));
    EXPECT_EQ(m_view.SelectedItem(id::kCountList), "100");
    m_view = FakeCourseDialogView();
    Open("B");
    EXPECT_TRUE(m_view.IsChecked(id::kTimerStartCheck));
    EXPECT_EQ(m_view.SelectedItem(id::kCountList), "900");
    EXPECT_EQ(m_view.Text(id::kCourseLetterField), "B");
}

// Drives ShowFields and ReadFields directly, one copying members into controls and the other
// controls into members. The view's setters change a control without running a click handler, so
// the two schedule checks can be on together here.
TEST_F(CourseDialogLoad, DataExchangeRulesInBothDirections) {
    // No item begins with this text, so the count list has no selection after opening.
    StoreText(key::kCountLimit, "25");
    Open();
    // Load: the members go back into the controls; a list text that begins no
    // item leaves that list's selection as it is.
    m_view.SetText(id::kSourceList, "typed");
    // From here the controls disagree with the members on purpose, so that ShowFields has
    // something to overwrite.
    m_view.SetChecked(id::kIntervalCheck, true);
    m_view.SetListSelection(id::kCountList, 3);
    m_view.SetListSelection(id::kHourList, 5);
    m_dialog->ShowFields();
    EXPECT_EQ(m_view.Text(id::kSourceList), "");
    EXPECT_FALSE(m_view.IsChecked(id::kIntervalCheck));
    // Index 3, counted from zero, is the item 4. It survives because the member still holds 25,
    // which matches no item. The hour list does have a matching item, so its index 5 is replaced
    // by 0:00.
    EXPECT_EQ(m_view.SelectedItem(id::kCountList), "4");
    EXPECT_EQ(m_view.SelectedItem(id::kHourList), "0:00");

    // Store: a check gives 1 when on and 0 when off.
    m_view.SetChecked(id::kIntervalCheck, true);
    m_view.SetChecked(id::kDayCheck, true);
    m_dialog->ReadFields();
    EXPECT_EQ(m_dialog->byInterval(), 1);
    EXPECT_EQ(m_dialog->byDay(), 1);
    // Clearing the check and reading again shows that ReadFields replaces the earlier 1 and does
    // not keep it.
    m_view.SetChecked(id::kDayCheck, false);
    m_dialog->ReadFields();
    EXPECT_EQ(m_dialog->byDay(), 0);
}

TEST_F(CourseDialogLoad, TabsShowTheirPagesAndChangeNoValue) {
    // Neither history limit is stored as on. Choosing the history tab enables the list of a limit
    // that is on, and that would change the enabled flags compared below.
    StoreInt(key::kByDay, 1);
    StoreInt(key::kWeekly, 1);
    StoreText(key::kCountLimit, "25");
    Open();
    // Captures the state of each control in the table except its visibility, the one thing a tab
    // is meant to change. Each call reads the view anew, so the two results can be compared.
    const auto snapshot = [this] {
        std::vector<std::tuple<bool, bool, std::string, std::optional<int>>> state;
        for (const ui::ControlEntry& control : ui::CourseDialogControls()) {
            const auto& c = m_view.control(control.id);
            state.emplace_back(c.enabled, c.checked, c.text, c.selection);
        }
        return state;
    };
    const auto before = snapshot();
    // Visits each page, goes back to the timing page and ends on the page shown at opening, so
    // pages are tested both when first shown and when shown again.
    for (const int tab : {1, 2, 0, 1, 0}) {
        Tab(tab);
        for (const Page page : {Page::InputOutput, Page::Timing}) {
            const bool selected =
                (page == Page::InputOutput && tab == 0) || (page == Page::Timing && tab == 1);
            for (const int id : ControlsOn(page)) {
                EXPECT_EQ(m_view.Shown(id), selected) << "tab " << tab << " control " << id;
            }
        }
        for (const int id : ControlsOn(Page::History)) {
            EXPECT_EQ(m_view.Shown(id), tab == 2) << "tab " << tab << " control " << id;
        }
    }
    EXPECT_EQ(snapshot(), before);
}

// The history page: the count limit, the capacity limit in gigabytes and the
// low-disk warning, and nothing of the other pages.
TEST_F(CourseDialogLoad, HistoryTabShowsTheLimitsAndTheDiskWarning) {
    // The ids are written out, not taken from ControlsOn, so a history control listed under
    // another page in the control table makes this test fail.
    const std::vector<int> history{id::kCountLimitCheck,    id::kCountList,    id::kTimesLabel,
                                   id::kCapacityLimitCheck, id::kCapacityList, id::kGigaLabel,
                                   id::kDiskWarningCheck};
    Open();
    Tab(2);
    for (const int id : history) {
        EXPECT_TRUE(m_view.Shown(id)) << id;
    }
    EXPECT_FALSE(m_view.Shown(id::kSourceList));
    EXPECT_FALSE(m_view.Shown(id::kIntervalCheck));
    // Moving on to another page must hide all of them again.
    Tab(1);
    for (const int id : history) {
        EXPECT_FALSE(m_view.Shown(id)) << id;
    }
}

TEST_F(CourseDialogLoad, HistoryTabEnablesTheCapacityListOnlyWithTheCapacityLimitCheck) {
    Open();
    Tab(2);
    EXPECT_FALSE(m_view.Enabled(id::kCapacityList));
    // The second half opens the course again on a new view, now with the limit stored as on.
    m_view = FakeCourseDialogView();
    StoreInt(key::kCapacityLimitOn, 1);
    Open();
    // Loading the check does not enable its list yet. That happens when the history tab is chosen,
    // so the test looks at the list both before and after Tab(2).
    EXPECT_FALSE(m_view.Enabled(id::kCapacityList));
    Tab(2);
    EXPECT_TRUE(m_view.Enabled(id::kCapacityList));
    EXPECT_TRUE(m_view.Shown(id::kCapacityList));
    EXPECT_FALSE(m_view.Enabled(id::kCountList)) << "each list follows its own check";
}

// The same rule for the other limit: the list stays disabled after opening, even with its check
// stored as on, until the history tab is chosen.
TEST_F(CourseDialogLoad, HistoryTabEnablesTheCountListOnlyWithTheCountLimitCheck) {
    Open();
    Tab(2);
    EXPECT_FALSE(m_view.Enabled(id::kCountList));
    m_view = FakeCourseDialogView();
    StoreInt(key::kCountLimitOn, 1);
    Open();
    EXPECT_FALSE(m_view.Enabled(id::kCountList));
    Tab(2);
    EXPECT_TRUE(m_view.Enabled(id::kCountList));
    EXPECT_TRUE(m_view.Shown(id::kCountList));
}

}  // namespace
}  // namespace harukopier::testing
