#include "shell/win32/hidden_window.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <utility>

#include "app/app_texts.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/proc_barrier.h"
#include "shell/win32/win32_ids.h"

namespace harukopier::shell::win32 {

using platform::win32::WideFromUtf8;

namespace {

// Copies as much of `text` as fits, always ending with a zero.
template <std::size_t N>
void CopyText(wchar_t (&field)[N], const std::wstring& text) {
    const std::size_t count = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.c_str(), count);
    field[count] = L'\0';
}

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

HiddenWindow::HiddenWindow(HINSTANCE instance, std::string caption)
    : m_instance(instance), m_caption(std::move(caption)) {}

HiddenWindow::~HiddenWindow() {
    RemoveTrayIcon();
    if (m_window.valid()) {
        // No message of the window's own destruction reaches this object any more.
        ::SetWindowLongPtrW(m_window.get(), DWLP_USER, 0);
    }
}

HWND HiddenWindow::window() {
    if (!m_window.valid()) {
        m_taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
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
        }
    }
    return m_window.get();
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
        return TRUE;
    }
    auto* self = reinterpret_cast<HiddenWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    bool handled = false;
    GuardProc("メインウィンドウ", [&] { handled = self->Handle(message, wParam, lParam); });
    return handled ? TRUE : FALSE;
}

bool HiddenWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_taskbarCreated && m_taskbarCreated != 0) {
        // Explorer started again: its notification area has forgotten the icon.
        if (m_trayAdded) {
            NOTIFYICONDATAW data = TrayData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
            ::Shell_NotifyIconW(NIM_ADD, &data);
        }
        return true;
    }
    switch (message) {
        case kTrayCallbackMessage:
            if (const std::optional<app::TrayClick> click = CoreTrayClick(lParam);
                click && m_events != nullptr) {
                m_events->OnTrayClick(*click);
            }
            return true;
        case WM_TIMER:
            if (const std::optional<schedule::TimerId> id = CoreTimerId(wParam); id && m_events != nullptr) {
                m_events->OnTimer(*id);
            }
            return true;
        case WM_COMMAND:
            return m_events != nullptr && m_events->OnCommand(LOWORD(wParam));
        case WM_SYSCOMMAND:
            return IsVersionItem(wParam) && m_events != nullptr && m_events->OnCommand(app::kCommandAbout);
        case WM_CLOSE:
            // Like the dialog's Cancel: the main loop ends and the program ends in order.
            if (m_events != nullptr) {
                m_events->OnCommand(app::kCommandCancel);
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
        case WM_WINDOWPOSCHANGING:
            // The main window is never shown, whoever asks.
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
            return false;
        default:
            return false;
    }
}

void HiddenWindow::EndSession() {
    // Windows may end the process soon after this message returns: the icon goes
    // now, and the main loop unwinds (timers off, settings left whole, guard
    // released) as soon as this handler has returned.
    RemoveTrayIcon();
    if (m_events != nullptr) {
        m_events->OnCommand(app::kCommandCancel);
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

NOTIFYICONDATAW HiddenWindow::TrayData(UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_window.get();
    data.uID = kTrayIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = m_trayIcon.get();
    CopyText(data.szTip, m_tip);
    return data;
}

bool HiddenWindow::NotifyTray(DWORD action, NOTIFYICONDATAW& data) {
    return ::Shell_NotifyIconW(action, &data) != FALSE;
}

void HiddenWindow::AddTrayIcon(std::string_view tip) {
    HWND target = window();
    if (target == nullptr) {
        return;
    }
    // The size the notification area draws at on this window's monitor.
    const UINT dpi = ::GetDpiForWindow(target);
    m_trayIcon = LoadProgramIcon(m_instance, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                                 ::GetSystemMetricsForDpi(SM_CYSMICON, dpi));
    m_tip = WideFromUtf8(tip);
    NOTIFYICONDATAW data = TrayData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // A failure is not retried here; the icon comes back when the taskbar is made anew.
    NotifyTray(NIM_ADD, data);
    m_trayAdded = true;
}

void HiddenWindow::RemoveTrayIcon() {
    if (!m_trayAdded || !m_window.valid()) {
        return;
    }
    NOTIFYICONDATAW data = TrayData(0);
    NotifyTray(NIM_DELETE, data);
    m_trayAdded = false;
}

int HiddenWindow::ShowPopupMenu(std::span<const app::MenuItem> items) {
    HWND owner = window();
    const UniqueMenu menu(::LoadMenuW(m_instance, MAKEINTRESOURCEW(kTrayMenu)));
    HMENU popup = menu.valid() ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (owner == nullptr || popup == nullptr) {
        return 0;
    }
    for (const app::MenuItem& item : items) {
        if (!item.separator && item.commandId != 0) {
            ::CheckMenuItem(popup, static_cast<UINT>(item.commandId),
                            static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
    }
    POINT at{};
    ::GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    ::SetForegroundWindow(owner);
    const UINT align = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const BOOL chosen = ::TrackPopupMenuEx(popup, align | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                           at.x, at.y, owner, nullptr);
    ::PostMessageW(owner, WM_NULL, 0, 0);
    return static_cast<int>(chosen);
}

void HiddenWindow::SetTip(std::string_view tip) {
    m_tip = WideFromUtf8(tip);
    if (!m_trayAdded) {
        return;
    }
    NOTIFYICONDATAW data = TrayData(NIF_TIP);
    NotifyTray(NIM_MODIFY, data);
}

void HiddenWindow::ShowNotice(const app::Notice& notice) {
    if (!m_trayAdded) {
        return;
    }
    NOTIFYICONDATAW data = TrayData(NIF_INFO);
    CopyText(data.szInfoTitle, WideFromUtf8(notice.title));
    CopyText(data.szInfo, WideFromUtf8(notice.text));
    data.dwInfoFlags = NIIF_WARNING;
    NotifyTray(NIM_MODIFY, data);
}

app::BoxAnswer HiddenWindow::ShowMessageBox(const app::MessageBoxRequest& request) {
    if (!request.caption.empty()) {
        return ShowMessageBoxOver(nullptr, request);
    }
    app::MessageBoxRequest captioned = request;
    captioned.caption = m_caption;
    return ShowMessageBoxOver(nullptr, captioned);
}

}  // namespace harukopier::shell::win32
