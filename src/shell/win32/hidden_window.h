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
#include "shell/win32/notification_icon.h"

namespace harukopier::shell::win32 {

class HiddenWindow final : public schedule::TimerService,
                           public backup::EventPump,
                           public app::EventLoop,
                           public app::TrayIcon,
                           public app::MessageBoxes {
public:
    // `caption` captions the message boxes; `shell` adds the tray icon and opens
    // a balloon's file.
    HiddenWindow(HINSTANCE instance, std::string caption, TrayShell shell = SystemTrayShell());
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
    std::optional<app::Command> ShowPopupMenu(std::span<const app::MenuItem> items) override;
    void ShowNotice(const app::Notice& notice) override;
    void SetTip(std::string_view tip) override;
    // MessageBoxes: owned by the main window, so that they get no taskbar button.
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest& request) override;

    const NotificationIcon& trayIcon() const { return m_trayIcon; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the message was handled.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void AddSystemMenuItem();
    void AcceptMessagesFromLowerRights();
    void OnTrayCallback(LPARAM lParam);
    void EndSession();

    HINSTANCE m_instance;
    std::string m_caption;
    UniqueWindow m_window;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
    NotificationIcon m_trayIcon;
    app::MainWindowEvents* m_events = nullptr;
    UINT m_taskbarCreated = 0;
    UINT m_showTrayIcon = 0;
    bool m_menuOpen = false;
    bool m_quitRequested = false;
};

// Asks a copy of the program that runs already to show its tray icon again (a
// second start does this before it ends); nothing when no copy runs.
void AskRunningCopyToShowTrayIcon();

}  // namespace harukopier::shell::win32
