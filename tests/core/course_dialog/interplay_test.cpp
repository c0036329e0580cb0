// How the schedule checks, the day radios and the history checks switch other
// controls, and the cancel confirmation.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"
#include "ui/course_dialog/dialog_texts.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;

// One row of the table: stored values, then clicks, then the state they must lead to. A control
// absent from both maps is not checked, so an empty map asserts nothing.
struct InterplayCase {
    std::string name;
    std::vector<std::pair<std::string_view, int>> stored;  // the course as it was saved
    // Zero-based: 1 is the timing page and 2 the history page.
    int tab;                                               // the page the clicks happen on
    // Clicked in order on one dialog, so each click starts from the state the previous one left.
    std::vector<int> clicks;
    std::map<int, bool> checked;  // expected afterwards
    std::map<int, bool> enabled;
};

// These two maps must stay above kInterplayCases, which copies them while it is initialized. Such
// objects in one source file are initialized in the order of their definitions.
const std::map<int, bool> kIntervalGroupOn{
    {id::kIntervalCountList, true}, {id::kMinutesRadio, true}, {id::kHoursRadio, true}};
const std::map<int, bool> kIntervalGroupOff{
    {id::kIntervalCountList, false}, {id::kMinutesRadio, false}, {id::kHoursRadio, false}};

// insert keeps the entry already in a when both maps hold the same id, so b cannot override a. The
// callers join the day group with the interval group, which share no id.
std::map<int, bool> Merge(std::map<int, bool> a, const std::map<int, bool>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The hour list and the three radios follow the day check alone. The two other lists also need
// their own radio, hence the separate flags: with the day check on and the weekly radio chosen,
// the expectation is DayGroup(true, false, true).
std::map<int, bool> DayGroup(bool on, bool dayInterval, bool weekday) {
    return {{id::kHourList, on},
            {id::kEveryDayRadio, on},
            {id::kEveryNDaysRadio, on},
            {id::kWeeklyRadio, on},
            {id::kDayIntervalList, dayInterval},
            {id::kWeekdayList, weekday}};
}

// Keys a row leaves out take their defaults, among them the every-day radio being on, so rows that
// store another day radio also store kEveryDay as 0. In TriggersNeverSwitchTimerStartOn the second
// click sets the interval check and the third, on the day check, clears it again; the startup
// check stays on throughout and the timer start stays off. The rows about the last trigger come in
// pairs: switching off the only trigger clears the timer start, and a second stored trigger keeps
// it.
const InterplayCase kInterplayCases[] = {
    {"IntervalOnClearsDayCheckAndSwapsGroups",
     {{key::kByDay, 1}, {key::kEveryDay, 0}, {key::kWeekly, 1}},
     1,
     {id::kIntervalCheck},
     {{id::kIntervalCheck, true}, {id::kDayCheck, false}},
     Merge(DayGroup(false, false, false), kIntervalGroupOn)},
    {"DayOnClearsIntervalCheckAndEnablesTheListOfItsRadio",
     {{key::kByInterval, 1}, {key::kEveryDay, 0}, {key::kEveryNDays, 1}},
     1,
     {id::kDayCheck},
     {{id::kIntervalCheck, false}, {id::kDayCheck, true}},
     Merge(DayGroup(true, true, false), kIntervalGroupOff)},
    {"DayOnWithWeeklyRadioEnablesTheWeekdayList",
     {{key::kEveryDay, 0}, {key::kWeekly, 1}},
     1,
     {id::kDayCheck},
     {{id::kDayCheck, true}},
     DayGroup(true, false, true)},
    {"DayOffDisablesItsWholeGroup",
     {{key::kByDay, 1}, {key::kEveryDay, 0}, {key::kEveryNDays, 1}},
     1,
     {id::kDayCheck},
     {{id::kDayCheck, false}},
     DayGroup(false, false, false)},
    {"IntervalOffDisablesItsGroup", {{key::kByInterval, 1}}, 1, {id::kIntervalCheck}, {}, kIntervalGroupOff},
    {"LastIntervalTriggerOffClearsTimerStart",
     {{key::kAction, 1}, {key::kByInterval, 1}},
     1,
     {id::kIntervalCheck},
     {{id::kTimerStartCheck, false}},
     {}},
    {"IntervalOffWithStartupOnKeepsTimerStart",
     {{key::kAction, 1}, {key::kByInterval, 1}, {key::kAtStartup, 1}},
     1,
     {id::kIntervalCheck},
     {{id::kTimerStartCheck, true}},
     {}},
    {"LastDayTriggerOffClearsTimerStart",
     {{key::kAction, 1}, {key::kByDay, 1}},
     1,
     {id::kDayCheck},
     {{id::kTimerStartCheck, false}},
     {}},
    {"DayOffWithStartupOnKeepsTimerStart",
     {{key::kAction, 1}, {key::kByDay, 1}, {key::kAtStartup, 1}},
     1,
     {id::kDayCheck},
     {{id::kTimerStartCheck, true}},
     {}},
    {"LastStartupTriggerOffClearsTimerStart",
     {{key::kAction, 1}, {key::kAtStartup, 1}},
     1,
     {id::kStartupCheck},
     {{id::kTimerStartCheck, false}},
     {}},
    {"StartupOffWithDayOnKeepsTimerStart",
     {{key::kAction, 1}, {key::kAtStartup, 1}, {key::kByDay, 1}},
     1,
     {id::kStartupCheck},
     {{id::kTimerStartCheck, true}},
     {}},
    {"TriggersNeverSwitchTimerStartOn",
     {},
     1,
     {id::kStartupCheck, id::kIntervalCheck, id::kDayCheck},
     {{id::kTimerStartCheck, false},
      {id::kStartupCheck, true},
      {id::kIntervalCheck, false},
      {id::kDayCheck, true}},
     {}},
    {"EveryNDaysRadioEnablesTheDayIntervalList",
     {{key::kByDay, 1}},
     1,
     {id::kEveryNDaysRadio},
     {{id::kEveryDayRadio, false}, {id::kEveryNDaysRadio, true}},
     DayGroup(true, true, false)},
    {"WeeklyRadioSwapsTheLists",
     {{key::kByDay, 1}},
     1,
     {id::kEveryNDaysRadio, id::kWeeklyRadio},
     {{id::kEveryNDaysRadio, false}, {id::kWeeklyRadio, true}},
     DayGroup(true, false, true)},
    {"EveryDayRadioDisablesBothLists",
     {{key::kByDay, 1}},
     1,
     {id::kEveryNDaysRadio, id::kWeeklyRadio, id::kEveryDayRadio},
     {{id::kEveryDayRadio, true}, {id::kWeeklyRadio, false}},
     DayGroup(true, false, false)},
    {"MinutesRadioOnlyClearsTheHoursRadio",
     {{key::kByInterval, 1}},
     1,
     {id::kMinutesRadio},
     {{id::kMinutesRadio, true}, {id::kHoursRadio, false}, {id::kIntervalCheck, true}},
     kIntervalGroupOn},
    {"CountLimitOnEnablesTheCountList", {}, 2, {id::kCountLimitCheck}, {}, {{id::kCountList, true}}},
    {"CountLimitOffDisablesTheCountList",
     {{key::kCountLimitOn, 1}},
     2,
     {id::kCountLimitCheck},
     {{id::kCountLimitCheck, false}},
     {{id::kCountList, false}}},
};

// Each row runs in a new fixture object, so keys stored for one row do not reach the next.
class CourseDialogInterplay : public CourseDialogTest, public ::testing::WithParamInterface<InterplayCase> {};

TEST_P(CourseDialogInterplay, ClicksSwitchTheDependentControls) {
    const InterplayCase& c = GetParam();
    for (const auto& [name, value] : c.stored) {
        StoreInt(name, value);
    }
    // A row that stores nothing starts without a settings file. Its existence is therefore
    // recorded along with its bytes, and the clicks must neither create the file nor alter it.
    const bool existed = std::filesystem::exists(SettingsFile());
    const std::string before = existed ? ReadFileBytes(SettingsFile()) : std::string();
    Open();
    Tab(c.tab);
    // The loop variable hides the namespace alias for plain uses of id, while id::kName would
    // still find the namespace.
    for (const int id : c.clicks) {
        Click(id);
    }
    for (const auto& [id, on] : c.checked) {
        EXPECT_EQ(m_view.IsChecked(id), on) << "checked " << id;
    }
    for (const auto& [id, on] : c.enabled) {
        EXPECT_EQ(m_view.Enabled(id), on) << "enabled " << id;
    }
    // None of these switches may ask a question or end the dialog.
    EXPECT_TRUE(m_view.messages.empty());
    EXPECT_FALSE(m_view.endResult.has_value());
    // These handlers never write to the settings file.
    ASSERT_EQ(std::filesystem::exists(SettingsFile()), existed);
    if (existed) {
        EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CourseDialogInterplay, ::testing::ValuesIn(kInterplayCases),
                         [](const ::testing::TestParamInfo<InterplayCase>& p) { return p.param.name; });

using CourseDialogCapacity = CourseDialogTest;

// The check starts off, so the first click must enable the list and the second disable it again.
// The count list stays disabled in both passes because it depends on its own check.
TEST_F(CourseDialogCapacity, CapacityListFollowsTheCapacityLimitCheck) {
    Open();
    Tab(2);
    for (const bool on : {true, false}) {
        Click(id::kCapacityLimitCheck);
        EXPECT_EQ(m_view.IsChecked(id::kCapacityLimitCheck), on);
        EXPECT_EQ(m_view.Enabled(id::kCapacityList), on);
        EXPECT_FALSE(m_view.Enabled(id::kCountList));
    }
    // The disk warning is a plain check: clicking it changes nothing else.
    Click(id::kDiskWarningCheck);
    // This check is on by default, so a single click turns it off.
    EXPECT_FALSE(m_view.IsChecked(id::kDiskWarningCheck));
    EXPECT_FALSE(m_view.Enabled(id::kCapacityList));
}

using CourseDialogCancel = CourseDialogTest;

// The stored value makes sure the file exists before its bytes are read. The interval click then
// leaves an unsaved change, which No must keep in the dialog and Yes must drop without touching
// the file.
TEST_F(CourseDialogCancel, NoKeepsTheDialogAndYesEndsItWithoutWriting) {
    StoreInt(settings::key::kAction, 1);
    const std::string before = ReadFileBytes(SettingsFile());
    Open();
    Tab(1);
    Click(id::kIntervalCheck);

    // Queued before the click, because the question is asked and answered while Click runs.
    m_view.answers.push_back(ui::BoxAnswer::No);
    Click(id::kCancelButton);
    ASSERT_EQ(m_view.messages.size(), 1U);
    EXPECT_EQ(m_view.messages[0].text, "今の設定内容を破棄します。");
    EXPECT_EQ(m_view.messages[0].buttons, ui::BoxButtons::YesNo);
    EXPECT_FALSE(m_view.endResult.has_value());
    // The unsaved change is still there after No, so the user can go on editing.
    EXPECT_TRUE(m_view.IsChecked(id::kIntervalCheck));

    m_view.answers.push_back(ui::BoxAnswer::Yes);
    Click(id::kCancelButton);
    EXPECT_EQ(m_view.endResult, ui::kIdCancel);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
}

}  // namespace
}  // namespace harukopier::testing
