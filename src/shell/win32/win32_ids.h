#pragma once
// Every Win32 number of the program in one place (the tray menu's command ids
// are in menu_commands.h): resource ids, the tray icon's id and callback message,
// the system-menu item, and how the core's timers map to window timer ids. The
// resource script includes this file too, so each number is defined once; the C++
// part below is hidden from the resource compiler.

// Resources.
#define HK_IDD_VERSION_BOX 100
#define HK_IDS_VERSION_ITEM 101
#define HK_IDD_MAIN_WINDOW 102
#define HK_IDR_TRAY_MENU 130
#define HK_IDD_COURSE_DIALOG 131
#define HK_IDI_PROGRAM 142

// The hidden main window's caption: never seen, it lets a second start (and the
// tests) find the window.
#define HK_MAIN_WINDOW_TITLE "Harukopier"

#ifndef RC_INVOKED

#include <windows.h>

#include <shellapi.h>

#include <optional>

#include "app/front_end.h"
#include "schedule/timer_service.h"
#include "settings/course.h"
#include "shell/win32/menu_commands.h"

namespace harukopier::shell::win32 {

inline constexpr int kVersionBoxDialog = HK_IDD_VERSION_BOX;
inline constexpr int kVersionItemString = HK_IDS_VERSION_ITEM;
inline constexpr int kMainWindowDialog = HK_IDD_MAIN_WINDOW;
inline constexpr int kTrayMenu = HK_IDR_TRAY_MENU;
inline constexpr int kCourseDialog = HK_IDD_COURSE_DIALOG;
inline constexpr int kProgramIcon = HK_IDI_PROGRAM;
inline constexpr const wchar_t* kMainWindowTitle = L"" HK_MAIN_WINDOW_TITLE;

// The tray icon.
inline constexpr UINT kTrayIconId = 123;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 100;
// The registered message by which a second start asks the running copy to show
// its tray icon again.
inline constexpr const wchar_t* kShowTrayIconMessage = L"Harukopier.ShowTrayIcon";

// Posted by the course dialog to itself once the dialog manager has scaled it.
inline constexpr UINT kCourseDialogScaled = WM_APP + 1;

// The version item that the main window appends to its system menu.
inline constexpr UINT kSystemMenuVersionItem = 16;

// Timer ids on the main window, for course k (A = 1 .. G = 7): interval timer k,
// day timer 11 * k, the delayed arming of the day timer 1000 + k.
inline constexpr UINT_PTR kDayTimerFactor = 11;
inline constexpr UINT_PTR kDelayedDayArmBase = 1000;

inline constexpr UINT_PTR WindowTimerId(schedule::TimerId id) {
    const auto course = static_cast<UINT_PTR>(id.courseLetter - 'A' + 1);
    switch (id.kind) {
        case schedule::TimerKind::Day:
            return kDayTimerFactor * course;
        case schedule::TimerKind::DelayedDayArm:
            return kDelayedDayArmBase + course;
        case schedule::TimerKind::Interval:
            break;
    }
    return course;
}

// The core's timer behind a window timer id; none for an id the core never armed.
inline constexpr std::optional<schedule::TimerId> CoreTimerId(UINT_PTR windowTimerId) {
    const auto letter = [](UINT_PTR course) { return static_cast<char>('A' + course - 1); };
    const auto isCourse = [](UINT_PTR course) { return course >= 1 && course <= settings::kCourses.size(); };
    if (isCourse(windowTimerId)) {
        return schedule::TimerId{letter(windowTimerId), schedule::TimerKind::Interval};
    }
    if (windowTimerId % kDayTimerFactor == 0 && isCourse(windowTimerId / kDayTimerFactor)) {
        return schedule::TimerId{letter(windowTimerId / kDayTimerFactor), schedule::TimerKind::Day};
    }
    if (windowTimerId > kDelayedDayArmBase && isCourse(windowTimerId - kDelayedDayArmBase)) {
        return schedule::TimerId{letter(windowTimerId - kDelayedDayArmBase),
                                 schedule::TimerKind::DelayedDayArm};
    }
    return std::nullopt;
}

// The timer on the main window that tries the tray icon's add again; the core has no such timer.
inline constexpr UINT_PTR kTrayRetryTimer = 2001;
static_assert(!CoreTimerId(kTrayRetryTimer).has_value());

// The event of the tray callback (the low word of its lParam, with and without
// NOTIFYICON_VERSION_4) as a click kind: the right button's press, the keyboard's
// context-menu request (Shift+F10, the menu key) and Enter or Space on the icon
// ask for the menu. None for moves and the other buttons' messages.
inline constexpr std::optional<app::TrayClick> CoreTrayClick(UINT event) {
    switch (event) {
        case WM_RBUTTONDOWN:
        case WM_CONTEXTMENU:
        case NIN_KEYSELECT:
            return app::TrayClick::Context;
        case WM_LBUTTONUP:
            return app::TrayClick::Primary;
        case WM_LBUTTONDBLCLK:
            return app::TrayClick::Double;
        default:
            return std::nullopt;
    }
}

// WM_SYSCOMMAND: whether it is the version item (the low four bits are the system's).
inline constexpr bool IsVersionItem(WPARAM wParam) {
    return (wParam & 0xFFF0U) == kSystemMenuVersionItem;
}

}  // namespace harukopier::shell::win32

#endif  // RC_INVOKED
