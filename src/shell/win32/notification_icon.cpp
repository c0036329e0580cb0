#include "shell/win32/notification_icon.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/win32/wide_text.h"
#include "shell/win32/com_library.h"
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

// A balloon holds 255 characters. A longer text keeps its last line (where the
// run log is named) whole and cuts the lines before it, so a click still has
// its reason on screen.
template <std::size_t N>
std::wstring FitBalloonText(const std::wstring& text) {
    constexpr std::size_t kRoom = N - 1;
    if (text.size() <= kRoom) {
        return text;
    }
    const std::size_t lastLine = text.rfind(L'\n');
    const std::wstring tail = lastLine == std::wstring::npos ? std::wstring() : text.substr(lastLine);
    if (tail.size() + 1 >= kRoom) {
        return text.substr(0, kRoom - 1) + L'…';
    }
    return text.substr(0, kRoom - tail.size() - 1) + L'…' + tail;
}

platform::Status OpenWithDefaultProgram(const std::string& file) {
    // The shell may hand the file to a COM object of its association.
    const ComScope com;
    const std::wstring path = WideFromUtf8(file);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No shell error box: the caller says what went wrong. The COM scope ends
    // when this returns, so the shell must finish here.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&info) == FALSE) {
        return platform::LastOsError("open", file);
    }
    return {};
}

}  // namespace

TrayShell SystemTrayShell() {
    return {[](DWORD action, NOTIFYICONDATAW& data) { return ::Shell_NotifyIconW(action, &data) != FALSE; },
            &OpenWithDefaultProgram};
}

NotificationIcon::NotificationIcon(HINSTANCE instance, TrayShell shell,
                                   std::function<void(const platform::OsError&)> openFailed)
    : m_instance(instance), m_shell(std::move(shell)), m_openFailed(std::move(openFailed)) {}

NotificationIcon::~NotificationIcon() {
    Remove();
}

NOTIFYICONDATAW NotificationIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_window;
    data.uID = kTrayIconId;
    // With NOTIFYICON_VERSION_4 the shell shows the tip only when asked to.
    data.uFlags = flags | NIF_SHOWTIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = m_icon.get();
    CopyText(data.szTip, m_tip);
    return data;
}

void NotificationIcon::Show(HWND window, const std::wstring& tip, UINT dpi) {
    m_window = window;
    m_tip = tip;
    m_wanted = true;
    m_iconDpi = 0;
    Rescale(dpi);
    if (!TryAdd()) {
        StartRetrying();
    }
}

bool NotificationIcon::TryAdd() {
    if (m_window == nullptr) {
        return false;
    }
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // An add that timed out may have reached the shell after all: such an icon
    // is there and takes a modify.
    if (!m_shell.notify(NIM_ADD, data) && !m_shell.notify(NIM_MODIFY, data)) {
        return false;
    }
    m_added = true;
    StopRetrying();
    NOTIFYICONDATAW version = Data(0);
    version.uVersion = NOTIFYICON_VERSION_4;
    // Refused only by shells older than Vista; the mouse works the same without it.
    m_shell.notify(NIM_SETVERSION, version);
    if (m_pendingNotice) {
        const app::Notice notice = std::move(*m_pendingNotice);
        m_pendingNotice.reset();
        PutNotice(notice);
    }
    return true;
}

void NotificationIcon::StartRetrying() {
    m_added = false;
    m_triesLeft = kRetryTries;
    if (m_window != nullptr) {
        ::SetTimer(m_window, kTrayRetryTimer, kRetryMs, nullptr);
    }
}

void NotificationIcon::StopRetrying() {
    m_triesLeft = 0;
    if (m_window != nullptr) {
        ::KillTimer(m_window, kTrayRetryTimer);
    }
}

void NotificationIcon::OnRetryTimer() {
    // A tick that was queued before the retries ended tries nothing.
    if (!m_wanted || m_added || m_triesLeft <= 0) {
        StopRetrying();
        return;
    }
    if (!TryAdd() && --m_triesLeft <= 0) {
        StopRetrying();  // until the taskbar is made anew or the program is started again
    }
}

void NotificationIcon::AddAgain() {
    if (!m_wanted) {
        return;
    }
    m_added = false;
    if (!TryAdd()) {
        StartRetrying();
    }
}

void NotificationIcon::Remove() {
    m_wanted = false;
    StopRetrying();
    m_pendingNotice.reset();
    if (m_added) {
        NOTIFYICONDATAW data = Data(0);
        m_shell.notify(NIM_DELETE, data);  // gone either way: the program wants it no more
        m_added = false;
    }
}

void NotificationIcon::SetTip(const std::wstring& tip) {
    if (tip == m_tip) {
        return;
    }
    m_tip = tip;
    if (!m_added) {
        return;  // the add carries the tip
    }
    NOTIFYICONDATAW data = Data(NIF_TIP);
    if (!m_shell.notify(NIM_MODIFY, data)) {
        StartRetrying();  // the icon is gone: it comes back with this tip
    }
}

void NotificationIcon::ShowNotice(const app::Notice& notice) {
    if (!m_wanted) {
        return;
    }
    if (!m_added) {
        m_pendingNotice = notice;
        return;
    }
    PutNotice(notice);
}

void NotificationIcon::PutNotice(const app::Notice& notice) {
    NOTIFYICONDATAW data = Data(NIF_INFO);
    CopyText(data.szInfoTitle, WideFromUtf8(notice.title));
    CopyText(data.szInfo, FitBalloonText<std::size(data.szInfo)>(WideFromUtf8(notice.text)));
    data.dwInfoFlags = notice.icon == app::NoticeIcon::Information ? NIIF_INFO : NIIF_WARNING;
    if (!m_shell.notify(NIM_MODIFY, data)) {
        m_pendingNotice = notice;
        StartRetrying();
        return;
    }
    m_noticeFile = notice.openOnClick;
}

void NotificationIcon::Rescale(UINT dpi) {
    if (dpi == m_iconDpi && m_icon.valid()) {
        return;
    }
    // The size the notification area draws at.
    const int width = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    const int height = ::GetSystemMetricsForDpi(SM_CYSMICON, dpi);
    UniqueIcon icon(static_cast<HICON>(::LoadImageW(m_instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                                    width, height, LR_DEFAULTCOLOR)));
    if (!icon.valid()) {
        return;  // the icon of the old size stays
    }
    m_icon = std::move(icon);
    m_iconDpi = dpi;
    if (m_added) {
        NOTIFYICONDATAW data = Data(NIF_ICON);
        if (!m_shell.notify(NIM_MODIFY, data)) {
            StartRetrying();
        }
    }
}

std::optional<app::TrayClick> NotificationIcon::OnCallback(LPARAM lParam) {
    const UINT event = LOWORD(lParam);
    switch (event) {
        case WM_MOUSEMOVE:
        case NIN_BALLOONSHOW:
        case NIN_BALLOONHIDE:
        case NIN_BALLOONTIMEOUT:
        case NIN_POPUPOPEN:
        case NIN_POPUPCLOSE:
            return std::nullopt;
        case NIN_BALLOONUSERCLICK:
            if (!m_noticeFile.empty()) {
                const platform::Status opened = m_shell.open(m_noticeFile);
                if (!opened.ok() && m_openFailed) {
                    m_openFailed(opened.error());
                }
            }
            return std::nullopt;
        default:
            break;
    }
    const UINT previous = std::exchange(m_lastButtonEvent, event);
    if (event == WM_CONTEXTMENU && previous == WM_RBUTTONUP) {
        return std::nullopt;  // the right click's own: its press opened the menu already
    }
    return CoreTrayClick(event);
}

}  // namespace harukopier::shell::win32
