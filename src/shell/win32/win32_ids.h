#pragma once
// Every Win32 number of the program in one place: resource ids, the tray icon's
// id and callback message, the system-menu item, and how the core's timers map
// to window timer ids. The resource script includes this file too, so each
// number is defined once; the C++ part below is hidden from the resource compiler.

// Resources.
#define HK_IDD_VERSION_BOX 100
#define HK_IDS_VERSION_ITEM 101
#define HK_IDD_MAIN_WINDOW 102
#define HK_IDR_TRAY_MENU 130
#define HK_IDD_COURSE_DIALOG 131
#define HK_IDI_PROGRAM 142

// Commands of the tray menu.
#define HK_CMD_COURSE_A 32780
#define HK_CMD_COURSE_B 32781
#define HK_CMD_COURSE_C 32782
#define HK_CMD_COURSE_D 32783
#define HK_CMD_COURSE_E 32788
#define HK_CMD_COURSE_F 32789
#define HK_CMD_COURSE_G 32790
#define HK_CMD_BACKUP_NOW 32792
#define HK_CMD_ABOUT 32778
#define HK_CMD_EXIT 32779

#ifndef RC_INVOKED

#include <windows.h>

namespace harukopier::shell::win32 {

inline constexpr int kVersionBoxDialog = HK_IDD_VERSION_BOX;
inline constexpr int kVersionItemString = HK_IDS_VERSION_ITEM;
inline constexpr int kMainWindowDialog = HK_IDD_MAIN_WINDOW;
inline constexpr int kTrayMenu = HK_IDR_TRAY_MENU;
inline constexpr int kCourseDialog = HK_IDD_COURSE_DIALOG;
inline constexpr int kProgramIcon = HK_IDI_PROGRAM;

// The tray icon.
inline constexpr UINT kTrayIconId = 123;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 100;

// The version item that the main window appends to its system menu.
inline constexpr UINT kSystemMenuVersionItem = 16;

// Timer ids on the main window: the core's ids are used as they are (course k:
// interval timer k, day timer 11 * k, delayed day arming 1000 + k).
inline constexpr UINT_PTR WindowTimerId(int coreTimerId) {
    return static_cast<UINT_PTR>(coreTimerId);
}
inline constexpr int CoreTimerId(UINT_PTR windowTimerId) {
    return static_cast<int>(windowTimerId);
}

// Mouse messages of the tray callback, handed to the core as they are.
inline constexpr int CoreTrayMouse(LPARAM lParam) {
    return static_cast<int>(LOWORD(lParam));
}

}  // namespace harukopier::shell::win32

#endif  // RC_INVOKED
