#pragma once
// The program's one window: the hidden main window of dialog resource 102. It owns
// the tray icon and the timers, pumps the messages and hands every event on to the
// main window's logic (MainWindowEvents).

#include <windows.h>

#include <shellapi.h>

#include <span>
#include <string>
#include <string_view>

#include "app/front_end.h"
#include "backup/run_context.h"
#include "schedule/timer_service.h"
#include "shell/win32/gui_handles.h"

namespace harukopier::shell::win32 {

class HiddenWindow final : public schedule::TimerService,
                           public backup::EventPump,
                           public app::EventLoop,
                           public app::TrayIcon,
                           public app::MessageBoxes {
public:
    // `caption` captions the message boxes and the balloon.
    HiddenWindow(HINSTANCE instance, std::string caption);
    ~HiddenWindow() override;
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    // The window, made on first need (a second copy of the program, which ends at
    // once, never makes one); null when it cannot be made.
    HWND window();

    // TimerService
    void Arm(schedule::TimerId id, int periodMs) override;
    void Kill(schedule::TimerId id) override;
    // EventPump: one waiting message, if any.
    void PumpOne() override;
    // EventLoop
    void Connect(app::MainWindowEvents* events) override;
    void RunEventLoop() override;
    void RequestQuit() override;
    // TrayIcon
    void AddTrayIcon(std::string_view tip) override;
    void RemoveTrayIcon() override;
    int ShowPopupMenu(std::span<const app::MenuItem> items) override;
    void ShowNotice(const app::Notice& notice) override;
    void SetTip(std::string_view tip) override;
    // MessageBoxes
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest& request) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the message was handled.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void AddSystemMenuItem();
    bool NotifyTray(DWORD action, NOTIFYICONDATAW& data);
    NOTIFYICONDATAW TrayData(UINT flags);
    void EndSession();

    HINSTANCE m_instance;
    std::string m_caption;
    UniqueWindow m_window;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
    UniqueIcon m_trayIcon;
    app::MainWindowEvents* m_events = nullptr;
    UINT m_taskbarCreated = 0;
    std::wstring m_tip;
    bool m_trayAdded = false;
    bool m_quitRequested = false;
};

}  // namespace harukopier::shell::win32
