#include "shell/win32/hidden_window.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <utility>

#include "app/guarded_call.h"
#include "platform/calendar.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/message_box.h"
#include "shell/win32/win32_ids.h"

namespace harukopier::shell::win32 {

using platform::win32::WideFromUtf8;

namespace {

UniqueIcon LoadProgramIcon(HINSTANCE instance, int width, int height) {
    return UniqueIcon(static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
}

// The window that a message belongs to, when it is a dialog (for its keyboard).
HWND DialogOf(HWND window) {
    HWND root = window != nullptr ? ::GetAncestor(window, GA_ROOT) : nullptr;
    wchar_t className[16] = {};
    if (root == nullptr || ::GetClassNameW(root, className, 16) == 0) {
        return nullptr;
    }
    return std::wcscmp(className, L"#32770") == 0 ? root : nullptr;
}

void Dispatch(MSG& message) {
    HWND dialog = DialogOf(message.hwnd);
    if (dialog != nullptr && ::IsDialogMessageW(dialog, &message)) {
        return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

}  // namespace

HiddenWindow::HiddenWindow(HINSTANCE instance, std::string caption, TrayShell shell)
    : m_instance(instance),
      m_caption(std::move(caption)),
      m_trayIcon(instance, std::move(shell), [this](const platform::OsError& error) {
          ShowMessageBox({m_caption, "ファイルを開けませんでした。\n" + error.Describe(), app::BoxButtons::Ok,
                          app::BoxIcon::Warning});
      }) {}

HiddenWindow::~HiddenWindow() {
    m_trayIcon.Remove();
    if (m_window.valid()) {
        // No message of the window's own destruction reaches this object any more.
        ::SetWindowLongPtrW(m_window.get(), DWLP_USER, 0);
    }
}

HWND HiddenWindow::window() {
    if (!m_window.valid()) {
        m_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
        m_showTrayIcon = ::RegisterWindowMessageW(kShowTrayIconMessage);
        m_window.Reset(::CreateDialogParamW(m_instance, MAKEINTRESOURCEW(kMainWindowDialog), nullptr,
                                            &HiddenWindow::DialogProc, reinterpret_cast<LPARAM>(this)));
        if (m_window.valid()) {
            m_bigIcon =
                LoadProgramIcon(m_instance, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
            m_smallIcon =
                LoadProgramIcon(m_instance, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
            ::SendMessageW(m_window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
            ::SendMessageW(m_window.get(), WM_SETICON, ICON_SMALL,
                           reinterpret_cast<LPARAM>(m_smallIcon.get()));
            AddSystemMenuItem();
            AcceptMessagesFromLowerRights();
        }
    }
    return m_window.get();
}

// A copy that runs with administrator rights still hears the taskbar, the tray
// icon and a second start, which run with the user's own.
void HiddenWindow::AcceptMessagesFromLowerRights() {
    for (const UINT message : {m_taskbarCreated, m_showTrayIcon, kTrayCallbackMessage}) {
        if (message != 0) {
            ::ChangeWindowMessageFilterEx(m_window.get(), message, MSGFLT_ALLOW, nullptr);
        }
    }
}

void HiddenWindow::AddSystemMenuItem() {
    HMENU systemMenu = ::GetSystemMenu(m_window.get(), FALSE);
    if (systemMenu == nullptr) {
        return;
    }
    wchar_t text[128] = {};
    if (::LoadStringW(m_instance, kVersionItemString, text, 128) > 0) {
        ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(systemMenu, MF_STRING, kSystemMenuVersionItem, text);
    }
}

INT_PTR CALLBACK HiddenWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // No focus for a window that is never shown (the input method would be
        // set up for it, with COM, for the program's whole life).
        return FALSE;
    }
    auto* self = reinterpret_cast<HiddenWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    bool handled = false;
    app::GuardCall("メインウィンドウ", [&] { handled = self->Handle(message, wParam, lParam); });
    return handled ? TRUE : FALSE;
}

bool HiddenWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == m_taskbarCreated || message == m_showTrayIcon) && message != 0) {
        // Explorer started again (its notification area has forgotten the icon),
        // or a second start of the program asks for the icon.
        m_trayIcon.AddAgain();
        return true;
    }
    switch (message) {
        case kTrayCallbackMessage:
            OnTrayCallback(lParam);
            return true;
        case WM_TIMER:
            if (wParam == kTrayRetryTimer) {
                m_trayIcon.OnRetryTimer();
            } else if (const std::optional<schedule::TimerId> id = CoreTimerId(wParam);
                       id && m_events != nullptr) {
                m_events->OnTimer(*id);
            }
            return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // The window has no buttons: these are Enter and Esc pressed while it
                // was the foreground window (after the popup menu). They end nothing.
                return true;
            }
            if (const std::optional<app::Command> command = CoreCommand(LOWORD(wParam));
                command && m_events != nullptr) {
                m_events->OnCommand(*command);
                return true;
            }
            return false;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0U) == SC_CLOSE) {
                // Alt+F4 to the hidden window: only 終了 or a close from outside ends the program.
                return true;
            }
            if (IsVersionItem(wParam) && m_events != nullptr) {
                m_events->OnCommand(app::Command::About());
                return true;
            }
            return false;
        case WM_CLOSE:
            // Posted from outside (taskkill, the installer): the main loop ends and
            // the program ends in order.
            if (m_events != nullptr) {
                m_events->OnCommand(app::Command::CloseRequested());
            } else {
                RequestQuit();
            }
            return true;
        case WM_QUERYENDSESSION:
            ::SetWindowLongPtrW(m_window.get(), DWLP_MSGRESULT, TRUE);
            return true;
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                EndSession();
            }
            return true;
        case WM_TIMECHANGE:
            // The clock or the time zone was changed: local times follow the new zone.
            platform::ReloadTimeZone();
            return true;
        case WM_DPICHANGED:
            m_trayIcon.Rescale(LOWORD(wParam));
            return false;
        case WM_WINDOWPOSCHANGING:
            // The main window is never shown, whoever asks.
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
            return false;
        default:
            return false;
    }
}

void HiddenWindow::OnTrayCallback(LPARAM lParam) {
    const std::optional<app::TrayClick> click = m_trayIcon.OnCallback(lParam);
    // The menu's own loop hands on what the icon reports meanwhile; it opens no second menu.
    if (!click || m_events == nullptr || (m_menuOpen && *click == app::TrayClick::Context)) {
        return;
    }
    m_events->OnTrayClick(*click);
}

void HiddenWindow::EndSession() {
    // Windows may end the process soon after this message returns: the icon goes
    // now, and the main loop unwinds (timers off, settings left whole, guard
    // released) as soon as this handler has returned.
    m_trayIcon.Remove();
    if (m_events != nullptr) {
        m_events->OnCommand(app::Command::CloseRequested());
    } else {
        RequestQuit();
    }
}

void HiddenWindow::Arm(schedule::TimerId id, int periodMs) {
    if (HWND target = window()) {
        ::SetTimer(target, WindowTimerId(id), static_cast<UINT>(std::max(periodMs, 1)), nullptr);
    }
}

void HiddenWindow::Kill(schedule::TimerId id) {
    if (m_window.valid()) {
        ::KillTimer(m_window.get(), WindowTimerId(id));
    }
}

void HiddenWindow::PumpOne() {
    MSG message{};
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        return;
    }
    if (message.message == WM_QUIT) {
        // Not ours to take: the loop that waits for it sees it again.
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return;
    }
    Dispatch(message);
}

void HiddenWindow::Connect(app::MainWindowEvents* events) {
    if (events != nullptr) {
        window();
    }
    m_events = events;
}

void HiddenWindow::RunEventLoop() {
    MSG message{};
    while (!m_quitRequested) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;  // WM_QUIT, or the queue is gone
        }
        Dispatch(message);
    }
}

void HiddenWindow::RequestQuit() {
    m_quitRequested = true;
    if (m_window.valid()) {
        ::PostMessageW(m_window.get(), WM_NULL, 0, 0);  // wakes the loop's wait
    }
}

void HiddenWindow::AddTrayIcon(std::string_view tip) {
    if (HWND target = window()) {
        m_trayIcon.Show(target, WideFromUtf8(tip), ::GetDpiForWindow(target));
    }
}

void HiddenWindow::RemoveTrayIcon() {
    m_trayIcon.Remove();
}

std::optional<app::Command> HiddenWindow::ShowPopupMenu(std::span<const app::MenuItem> items) {
    HWND owner = window();
    const UniqueMenu menu(::LoadMenuW(m_instance, MAKEINTRESOURCEW(kTrayMenu)));
    HMENU popup = menu.valid() ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (owner == nullptr || popup == nullptr) {
        return std::nullopt;
    }
    for (const app::MenuItem& item : items) {
        if (item.command) {
            ::CheckMenuItem(popup, MenuCommandId(*item.command),
                            static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
    }
    POINT at{};
    ::GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    ::SetForegroundWindow(owner);
    const UINT across = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // Upward from a pointer in the lower half of its screen (a taskbar's notification
    // area), downward from one in the upper half: the menu covers neither the icon
    // nor the pointer, where the right button's release would choose an item.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
    const UINT down =
        at.y > (monitor.rcMonitor.top + monitor.rcMonitor.bottom) / 2 ? TPM_BOTTOMALIGN : TPM_TOPALIGN;
    m_menuOpen = true;
    const BOOL chosen = ::TrackPopupMenuEx(
        popup, across | down | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, owner, nullptr);
    m_menuOpen = false;
    ::PostMessageW(owner, WM_NULL, 0, 0);
    return CoreCommand(static_cast<UINT>(chosen));
}

void HiddenWindow::SetTip(std::string_view tip) {
    m_trayIcon.SetTip(WideFromUtf8(tip));
}

void HiddenWindow::ShowNotice(const app::Notice& notice) {
    m_trayIcon.ShowNotice(notice);
}

app::BoxAnswer HiddenWindow::ShowMessageBox(const app::MessageBoxRequest& request) {
    app::MessageBoxRequest captioned = request;
    if (captioned.caption.empty()) {
        captioned.caption = m_caption;
    }
    return ShowMessageBoxOver(window(), captioned);
}

void AskRunningCopyToShowTrayIcon() {
    const UINT request = ::RegisterWindowMessageW(kShowTrayIconMessage);
    HWND found = nullptr;
    // Message boxes share the main window's class and caption; they ignore the request.
    while ((found = ::FindWindowExW(nullptr, found, L"#32770", kMainWindowTitle)) != nullptr) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(found, &process);
        if (process != ::GetCurrentProcessId()) {
            ::PostMessageW(found, request, 0, 0);
        }
    }
}

}  // namespace harukopier::shell::win32
