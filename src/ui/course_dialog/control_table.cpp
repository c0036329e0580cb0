/*
 * Keeps the course dialog's layout as one constant table and supplies the texts of its drop-down
 * lists. The dialog walks the table to show and hide controls page by page, fills its lists from
 * ListItems, and turns a remembered text into a selection with FindPrefixMatch. The weekday and
 * hour conversions rest on the order of the same items, so the texts, their positions and the
 * stored numbers have to change together. Everything shared here is constant or built once.
 */
#include "ui/course_dialog/control_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace harukopier::ui {

namespace {

using K = ControlKind;
using P = Page;

// Used by the top row and the tab control; the unit travels with the numbers, so the two scales
// cannot be mixed up.
constexpr Place Dlu(int x, int y, int w, int h) {
    return {x, y, w, h, PlaceUnit::DialogUnits};
}
// Used by the controls of the three tab pages.
constexpr Place Px(int x, int y, int w, int h) {
    return {x, y, w, h, PlaceUnit::Pixels};
}

// Read-only because the paths come from the pickers, multi-line because several chosen files are
// joined with line breaks.
constexpr unsigned kFieldStyle = kStyleReadOnly | kStyleMultiLine | kStyleBorder | kStyleScrollBars;

// Radio groups.
constexpr int kIntervalUnitGroup = 1;
// The day interval list stands between the second and third radio of this group. It has no group
// start, so the group runs on to the weekly radio and ends at the weekday list, which has one.
constexpr int kDayScheduleGroup = 2;
constexpr int kSourceKindGroup = 3;

// Row order carries meaning: moving a row changes the tab order and may split a radio group. The
// count must match the rows: one row too many does not compile, but one too few leaves a zeroed
// entry, a push button with id 0 on the top row.
constexpr std::array<ControlEntry, 41> kControls{{
    {id::kSaveButton, K::PushButton, "保存", P::TopRow, Dlu(310, 7, 50, 20), 0, kStyleNone},
    {id::kCancelButton, K::PushButton, "キャンセル", P::TopRow, Dlu(310, 27, 50, 20), 0, kStyleNone},
    {id::kCourseLetterField, K::Edit, "", P::TopRow, Dlu(25, 7, 17, 21), 0, kStyleReadOnly | kStyleNoTabStop},
    {id::kTabControl, K::TabControl, "", P::Tabs, Dlu(7, 48, 353, 211), 0, kStyleMultiRowTabs},
    {id::kSourceList, K::Edit, "", P::InputOutput, Px(30, 160, 400, 100), 0, kFieldStyle},
    {id::kSourceBrowse, K::PushButton, "参照", P::InputOutput, Px(450, 200, 50, 30), 0, kStyleNone},
    {id::kDestField, K::Edit, "", P::InputOutput, Px(30, 300, 400, 100), 0, kFieldStyle},
    {id::kDestBrowse, K::PushButton, "参照", P::InputOutput, Px(450, 340, 50, 30), 0, kStyleNone},
    {id::kSourceLabel, K::StaticText, "出力元", P::InputOutput, Px(30, 130, 100, 20), 0, kStyleNone},
    {id::kDestLabel, K::StaticText, "出力先フォルダ", P::InputOutput, Px(30, 270, 160, 20), 0, kStyleNone},
    {id::kStartupCheck, K::CheckBox, "起動時", P::Timing, Px(20, 110, 100, 20), 0, kStyleNone},
    {id::kIntervalCountList, K::DropDownList, "", P::Timing, Px(30, 180, 80, 20), 0, kStyleNone},
    {id::kStartupFrame, K::GroupBox, "", P::Timing, Px(15, 100, 200, 35), 0, kStyleNone},
    {id::kMinutesRadio, K::RadioButton, "分", P::Timing, Px(140, 170, 50, 20), kIntervalUnitGroup,
     kStyleGroupStart},
    {id::kHoursRadio, K::RadioButton, "時間", P::Timing, Px(140, 190, 50, 20), kIntervalUnitGroup,
     kStyleNone},
    {id::kIntervalCheck, K::CheckBox, "時間単位", P::Timing, Px(20, 140, 100, 20), 0, kStyleGroupStart},
    {id::kIntervalFrame, K::GroupBox, "", P::Timing, Px(15, 130, 220, 135), 0, kStyleNone},
    {id::kDayFrame, K::GroupBox, "", P::Timing, Px(15, 260, 400, 130), 0, kStyleNone},
    {id::kEveryDayRadio, K::RadioButton, "毎日", P::Timing, Px(30, 290, 50, 20), kDayScheduleGroup,
     kStyleGroupStart},
    {id::kEveryNDaysRadio, K::RadioButton, "日数おき", P::Timing, Px(30, 310, 80, 20), kDayScheduleGroup,
     kStyleNone},
    {id::kDayIntervalList, K::DropDownList, "", P::Timing, Px(120, 310, 80, 20), 0, kStyleSorted},
    {id::kWeeklyRadio, K::RadioButton, "週単位", P::Timing, Px(30, 350, 80, 20), kDayScheduleGroup,
     kStyleNone},
    {id::kWeekdayList, K::DropDownList, "", P::Timing, Px(120, 350, 80, 20), 0,
     kStyleSorted | kStyleGroupStart},
    {id::kDayCheck, K::CheckBox, "日単位", P::Timing, Px(20, 270, 100, 20), 0, kStyleGroupStart},
    {id::kHourList, K::DropDownList, "", P::Timing, Px(240, 320, 80, 20), 0, kStyleSorted},
    {id::kBackupTimeFrame, K::GroupBox, "記録時間", P::Timing, Px(220, 270, 130, 110), 0, kStyleNone},
    {id::kCountLimitCheck, K::CheckBox, "履歴回数限界", P::History, Px(40, 140, 100, 20), 0, kStyleNone},
    {id::kCapacityLimitCheck, K::CheckBox, "容量限界履歴", P::History, Px(40, 250, 100, 20), 0, kStyleNone},
    {id::kCountList, K::DropDownList, "", P::History, Px(150, 140, 80, 20), 0, kStyleSorted},
    // The times label belongs to the count list and shows with it.
    {id::kTimesLabel, K::StaticText, "回", P::History, Px(250, 145, 50, 20), 0, kStyleNone},
    {id::kCapacityList, K::DropDownList, "", P::History, Px(150, 250, 80, 20), 0, kStyleSorted},
    {id::kGigaLabel, K::StaticText, "ギガ", P::History, Px(250, 255, 50, 20), 0, kStyleNone},
    {id::kDiskWarningCheck, K::CheckBox, "ハードディスク残り容量　１ギガで警告", P::History,
     Px(40, 380, 300, 20), 0, kStyleNone},
    {id::kSameAsSourceCheck, K::CheckBox, "出力元と同じ　(出力元がフォルダの場合は一階層上)", P::InputOutput,
     Px(200, 270, 300, 20), 0, kStyleNone},
    {id::kSourceKindFrame, K::GroupBox, "", P::InputOutput, Px(130, 110, 150, 50), 0, kStyleNone},
    {id::kFilesRadio, K::RadioButton, "ファイル (複数選択可)", P::InputOutput, Px(140, 120, 130, 15),
     kSourceKindGroup, kStyleGroupStart},
    {id::kFolderRadio, K::RadioButton, "フォルダ", P::InputOutput, Px(140, 140, 80, 15), kSourceKindGroup,
     kStyleNone},
    {id::kSourceFrame, K::GroupBox, "", P::InputOutput, Px(20, 105, 510, 160), 0, kStyleGroupStart},
    {id::kDestFrame, K::GroupBox, "", P::InputOutput, Px(20, 262, 510, 145), 0, kStyleNone},
    {id::kTimerStartCheck, K::CheckBox, "タイマ起動", P::TopRow, Dlu(257, 7, 52, 20), 0,
     kStyleFlat | kStyleGroupStart},
    // The course label shares -1 with the source label and is never addressed.
    {-1, K::StaticText, "コース", P::TopRow, Dlu(47, 7, 34, 13), 0, kStyleNone},
}};

}  // namespace

// The span views static data, so it stays valid for the whole run.
std::span<const ControlEntry> CourseDialogControls() {
    return kControls;
}

// Searches from the top, so -1 finds the source label and not the course label in the last row.
// The pointer leads into the table; the caller owns nothing.
const ControlEntry* FindControl(int id) {
    const auto it = std::find_if(kControls.begin(), kControls.end(),
                                 [id](const ControlEntry& control) { return control.id == id; });
    return it == kControls.end() ? nullptr : &*it;
}

// ---- The lists' items ----

namespace {

// A day's index plus one is its stored number, so reordering these would change the meaning of
// saved courses.
constexpr std::array<std::string_view, 7> kWeekdays{"日", "月", "火", "水", "木", "金", "土"};

// Appends without clearing, so calls can be chained. `last` is included when the steps land on it:
// 30, 90, 10 adds seven items. `step` must be above zero for the loop to end.
void AddRange(std::vector<std::string>& items, int first, int last, int step) {
    for (int n = first; n <= last; n += step) {
        items.push_back(std::to_string(n));
    }
}

std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> items;
    AddRange(items, first, last, 1);
    return items;
}

// Gives 20 + 7 + 9 + 10 = 46 items. The ascending order matters to FindPrefixMatch: "100" comes
// before "1000" and so is found first.
std::vector<std::string> CountItems() {
    std::vector<std::string> items;
    AddRange(items, 1, 20, 1);
    AddRange(items, 30, 90, 10);
    AddRange(items, 100, 900, 100);
    AddRange(items, 1000, 10000, 1000);
    return items;
}

std::vector<std::string> CapacityItems() {
    std::vector<std::string> items;
    AddRange(items, 1, 20, 1);
    AddRange(items, 30, 90, 10);
    AddRange(items, 100, 900, 100);
    items.emplace_back("1000");
    return items;
}

// The braces choose the vector's iterator-pair constructor, since an iterator does not convert to
// a std::string.
std::vector<std::string> WeekdayItems() {
    return {kWeekdays.begin(), kWeekdays.end()};
}

// Each item's index is its hour, which StoredHourForText relies on. There is no leading zero, and
// HourTextForStored must spell the hours the same way for the selection to be found.
std::vector<std::string> HourItems() {
    std::vector<std::string> items;
    items.reserve(24);
    for (int hour = 0; hour < 24; ++hour) {
        items.push_back(std::to_string(hour) + ":00");
    }
    return items;
}

// Other bytes pass unchanged, so the UTF-8 weekday texts are compared exactly, whatever the
// locale.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size check must come first: std::equal reads as many characters from `item` as `prefix` has.
bool StartsWithIgnoringCase(std::string_view item, std::string_view prefix) {
    return item.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), item.begin(),
                      [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

// The first call builds all six lists, whichever id it asks for. They never change afterwards, so
// the returned spans stay valid.
std::span<const std::string> ListItems(int listId) {
    static const std::vector<std::string> intervalCounts = Numbers(1, 59);
    static const std::vector<std::string> dayIntervals = Numbers(1, 31);
    static const std::vector<std::string> weekdays = WeekdayItems();
    static const std::vector<std::string> hours = HourItems();
    static const std::vector<std::string> counts = CountItems();
    static const std::vector<std::string> capacities = CapacityItems();
    switch (listId) {
        case id::kIntervalCountList:
            return intervalCounts;
        case id::kDayIntervalList:
            return dayIntervals;
        case id::kWeekdayList:
            return weekdays;
        case id::kHourList:
            return hours;
        case id::kCountList:
            return counts;
        case id::kCapacityList:
            return capacities;
        default:
            return {};
    }
}

// The earliest item wins: among the counts "9" gives index 8, not the later "90", while "25"
// matches nothing. An empty list gives nullopt even for an empty text.
std::optional<int> FindPrefixMatch(std::span<const std::string> items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (StartsWithIgnoringCase(items[i], text)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// 7 gives index 6, "土". A stored 1 takes the fallback branch, which holds the right day for it as
// well.
std::string_view WeekdayTextForStored(int stored) {
    return (stored >= 2 && stored <= 7) ? kWeekdays[static_cast<std::size_t>(stored - 1)] : kWeekdays[0];
}

// Needs the whole text, not a prefix: "火" at index 2 gives 3. The 0 for an unknown or empty text
// is no day's number, and WeekdayTextForStored shows it as "日".
int StoredWeekdayForText(std::string_view text) {
    const auto it = std::find(kWeekdays.begin(), kWeekdays.end(), text);
    return it == kWeekdays.end() ? 0 : static_cast<int>(it - kWeekdays.begin()) + 1;
}

// 7 gives "7:00"; 24 and -1 give "0:00".
std::string HourTextForStored(int stored) {
    return std::to_string((stored >= 1 && stored <= 23) ? stored : 0) + ":00";
}

// The index is the answer, so nothing is parsed: "13:00" gives 13, but "07:00" equals no item and
// gives 0. A caller cannot tell that 0 from midnight.
int StoredHourForText(std::string_view text) {
    const auto hours = ListItems(id::kHourList);
    const auto it = std::find(hours.begin(), hours.end(), text);
    return it == hours.end() ? 0 : static_cast<int>(it - hours.begin());
}

}  // namespace harukopier::ui
