#pragma once
// The controls of the course settings dialog as data: front ends build their
// widgets from this table (id, kind, text, page, place, radio group), in template
// order, which is also the tab order. The Windows program's dialog resource is
// written from it at build time. Also the items of the dialog's six
// drop-down lists, and how the weekday and hour lists turn into the numbers
// stored for them.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace harukopier::ui {

// Results that end the dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Numeric ids of the controls. Front ends map each id to one real widget; the
// dialog logic knows only ids.
namespace id {
// Top row.
inline constexpr int kSaveButton = 1;    // also the Enter key
inline constexpr int kCancelButton = 2;  // also Esc and the close box
inline constexpr int kCourseLetterField = 1002;
inline constexpr int kTimerStartCheck = 1053;
inline constexpr int kTabControl = 1010;

// Input/output page. Two static texts share -1 (the source label and the top
// row's course label); -1 always means the source label, the first in template order.
inline constexpr int kSourceLabel = -1;
inline constexpr int kSourceList = 1012;
inline constexpr int kSourceBrowse = 1013;
inline constexpr int kDestField = 1014;
inline constexpr int kDestBrowse = 1015;
inline constexpr int kDestLabel = 1016;
inline constexpr int kSameAsSourceCheck = 1046;
inline constexpr int kFilesRadio = 1047;
inline constexpr int kFolderRadio = 1048;
inline constexpr int kSourceKindFrame = 1049;
inline constexpr int kSourceFrame = 1050;
inline constexpr int kDestFrame = 1051;

// Timing page.
inline constexpr int kStartupCheck = 1017;
inline constexpr int kIntervalFrame = 1018;
inline constexpr int kIntervalCountList = 1019;
inline constexpr int kMinutesRadio = 1021;
inline constexpr int kHoursRadio = 1022;
inline constexpr int kIntervalCheck = 1023;
inline constexpr int kStartupFrame = 1025;
inline constexpr int kDayFrame = 1026;
inline constexpr int kEveryDayRadio = 1027;
inline constexpr int kEveryNDaysRadio = 1028;
inline constexpr int kDayIntervalList = 1030;
inline constexpr int kWeeklyRadio = 1031;
inline constexpr int kWeekdayList = 1032;
inline constexpr int kDayCheck = 1033;
inline constexpr int kHourList = 1034;
inline constexpr int kBackupTimeFrame = 1035;

// History page.
inline constexpr int kCountLimitCheck = 1038;
inline constexpr int kCapacityLimitCheck = 1039;
inline constexpr int kCountList = 1040;
inline constexpr int kCapacityList = 1041;
inline constexpr int kGigaLabel = 1043;
inline constexpr int kTimesLabel = 1044;
inline constexpr int kDiskWarningCheck = 1045;
}  // namespace id

enum class ControlKind {
    PushButton,
    Edit,  // see the ControlStyle bits for read-only, multi-line, border, scroll bars
    TabControl,
    StaticText,
    CheckBox,     // automatic: toggles itself before its click is reported
    RadioButton,  // automatic: turns on and clears the rest of its group first
    GroupBox,
    DropDownList,  // a list the user can only choose from
};

// Where a control lives. Page controls are shown only while their tab is selected.
enum class Page {
    TopRow,       // always shown
    Tabs,         // the tab control itself
    InputOutput,  // tab 0
    Timing,       // tab 1
    History,      // tab 2
};

enum class PlaceUnit {
    DialogUnits,  // the template's place; these controls are never moved
    Pixels,       // of the dialog's client area, for an 8-point dialog font
};

struct Place {
    int x;
    int y;
    int width;
    int height;
    PlaceUnit unit;
};

// Style bits of a control.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kStyleReadOnly = 1U << 0,
    kStyleMultiLine = 1U << 1,
    kStyleBorder = 1U << 2,
    kStyleScrollBars = 1U << 3,  // horizontal and vertical
    kStyleGroupStart = 1U << 4,  // starts a group: a radio group's first button, or the control after a
                                 // group (the arrow keys move within a group)
    kStyleFlat = 1U << 5,
    kStyleSorted = 1U << 6,        // carried by the template; items are still added at the end
    kStyleMultiRowTabs = 1U << 7,  // tabs may wrap to several rows
    kStyleNoTabStop = 1U << 8,     // Tab passes it by
};

struct ControlEntry {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8; empty for controls without a caption
    Page page;
    Place place;
    int radioGroup;  // 0 = none; controls with the same number form one automatic group
    unsigned style;  // ControlStyle bits
};

// The dialog's size and font, which the places of the table are measured in.
struct DialogTemplate {
    int width;  // dialog units
    int height;
    std::string_view fontFace;
    int fontPoints;
};

inline constexpr DialogTemplate kCourseDialogTemplate{367, 266, "MS Shell Dlg", 8};

// Pixels, for the template's font, of a drop-down list's open list below its field.
inline constexpr int kOpenListHeight = 200;

// Every control in template order (two entries carry the id -1; see id::kSourceLabel).
std::span<const ControlEntry> CourseDialogControls();

// The first control with this id in template order; nullptr when there is none.
const ControlEntry* FindControl(int id);

// The six lists in the order the dialog fills them.
inline constexpr std::array<int, 6> kListIds{id::kIntervalCountList, id::kDayIntervalList, id::kWeekdayList,
                                             id::kHourList,          id::kCountList,       id::kCapacityList};

// The items of one of the six lists, in the order they are added; empty for any other id.
std::span<const std::string> ListItems(int listId);

// The first item that begins with `text`, comparing ASCII letters without regard
// to case; nullopt when no item does. An empty text begins every item.
std::optional<int> FindPrefixMatch(std::span<const std::string> items, std::string_view text);

// "日" .. "土" for 1 .. 7 (Sunday = 1); any other stored number shows "日".
std::string_view WeekdayTextForStored(int stored);
// 1 .. 7 for a text equal to "日" .. "土"; 0 for anything else.
int StoredWeekdayForText(std::string_view text);

// "0:00" .. "23:00" for 0 .. 23; any other stored number shows "0:00".
std::string HourTextForStored(int stored);
// 0 .. 23 for a text equal to "0:00" .. "23:00"; 0 for anything else.
int StoredHourForText(std::string_view text);

}  // namespace harukopier::ui
