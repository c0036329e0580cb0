#pragma once
// The program's icon in the notification area. It is added when the program
// wants it and stays wanted until it is removed: a refused or timed-out add is
// tried again every few seconds for a few minutes, and again whenever the taskbar
// is made anew or another start of the program asks for it. The icon speaks
// NOTIFYICON_VERSION_4, so that keyboard users reach its menu; its tip is set only
// when it changes; a click on a balloon opens the balloon's file.

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>

#include "app/front_end.h"
#include "platform/result.h"
#include "shell/win32/gui_handles.h"

namespace harukopier::shell::win32 {

// The shell calls behind the icon, replaceable so that tests can refuse an add or
// see what was asked.
struct TrayShell {
    // Shell_NotifyIconW: true when the shell took the request.
    std::function<bool(DWORD action, NOTIFYICONDATAW& data)> notify;
    // Opens a file (UTF-8 path) with the desktop's default program.
    std::function<platform::Status(const std::string& file)> open;
};

// The real shell.
TrayShell SystemTrayShell();

class NotificationIcon {
public:
    // Tries an add every kRetryMs, at most kRetryTries times, after an add failed.
    static constexpr UINT kRetryMs = 5000;
    static constexpr int kRetryTries = 60;

    // `openFailed` hears of a balloon's file that could not be opened.
    NotificationIcon(HINSTANCE instance, TrayShell shell,
                     std::function<void(const platform::OsError&)> openFailed);
    ~NotificationIcon();
    NotificationIcon(const NotificationIcon&) = delete;
    NotificationIcon& operator=(const NotificationIcon&) = delete;

    // Wants the icon on `window` (which gets its callback messages and the retry
    // timer) with `tip`, drawn for `dpi`, and adds it.
    void Show(HWND window, const std::wstring& tip, UINT dpi);
    // Removes the icon and wants it no more.
    void Remove();
    // The taskbar was made anew, or another start asks for the icon: adds it again
    // when it is wanted (an icon that is there already is left as it is).
    void AddAgain();
    // The retry timer ticked.
    void OnRetryTimer();
    void SetTip(const std::wstring& tip);
    // A balloon; one that comes while the icon is missing is shown once it is added.
    void ShowNotice(const app::Notice& notice);
    // The scale changed: the icon is loaded again at the size for `dpi`.
    void Rescale(UINT dpi);
    // The core's click for a callback message (LOWORD of lParam is the event);
    // none for moves, for the mouse's own context-menu message after a right
    // click, and for balloon events, which the icon answers itself.
    std::optional<app::TrayClick> OnCallback(LPARAM lParam);

    bool added() const { return m_added; }

private:
    NOTIFYICONDATAW Data(UINT flags) const;
    bool TryAdd();
    void StartRetrying();
    void StopRetrying();
    void PutNotice(const app::Notice& notice);

    HINSTANCE m_instance;
    TrayShell m_shell;
    std::function<void(const platform::OsError&)> m_openFailed;
    HWND m_window = nullptr;
    UniqueIcon m_icon;
    UINT m_iconDpi = 0;
    std::wstring m_tip;
    bool m_wanted = false;
    bool m_added = false;
    int m_triesLeft = 0;
    std::optional<app::Notice> m_pendingNotice;
    std::string m_noticeFile;    // what a click on the shown balloon opens
    UINT m_lastButtonEvent = 0;  // the latest callback event other than a move
};

}  // namespace harukopier::shell::win32
