#pragma once
// Numeric ids of the course settings dialog's controls. Front ends map each id
// to one real widget; the dialog logic knows only ids.

namespace harukopier::ui {

// Results that end the dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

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

}  // namespace harukopier::ui
