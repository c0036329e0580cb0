// The hidden main window as Windows makes it, from the program's own resources:
// its tray icon through a fake shell (which can refuse an add, as Explorer does at
// sign-in before its notification area is ready), the tray callback's events in
// both formats, the keys that reach the window while it is the foreground window,
// and the boxes it owns.

#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "modal_answerer.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/hidden_window.h"
#include "shell/win32/win32_ids.h"

namespace {

using namespace harukopier;
using shell::win32::HiddenWindow;
using shell::win32::NotificationIcon;
using win32test::ModalAnswerer;

// One call of the fake shell, as the shell would have seen it.
struct ShellCall {
    DWORD action = 0;
    UINT flags = 0;
    std::wstring tip;
    std::wstring infoTitle;
    std::wstring info;
    DWORD infoFlags = 0;
    UINT version = 0;
    int iconWidth = 0;
    bool taken = false;
};

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || ::GetIconInfo(icon, &info) == FALSE) {
        return 0;
    }
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr) {
        ::DeleteObject(info.hbmColor);
    }
    ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// A notification area that refuses what `refuse` says (an add while Explorer is
// not ready) and keeps one icon, as the shell does: a second add of it fails, a
// modify or delete of a missing one fails.
class FakeShell {
public:
    std::function<bool(DWORD action)> refuse = [](DWORD) { return false; };
    std::vector<ShellCall> calls;
    std::vector<std::string> opened;
    platform::Status openResult;
    bool present = false;

    shell::win32::TrayShell Shell() {
        return {[this](DWORD action, NOTIFYICONDATAW& data) { return Notify(action, data); },
                [this](const std::string& file) {
                    opened.push_back(file);
                    return openResult;
                }};
    }

    std::ptrdiff_t Count(DWORD action) const {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const ShellCall& call) { return call.action == action; });
    }
    std::vector<DWORD> Actions() const {
        std::vector<DWORD> actions;
        for (const ShellCall& call : calls) {
            actions.push_back(call.action);
        }
        return actions;
    }
    const ShellCall* Last(DWORD action) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->action == action) {
                return &*it;
            }
        }
        return nullptr;
    }

private:
    bool Notify(DWORD action, NOTIFYICONDATAW& data) {
        ShellCall call{action,      data.uFlags,      data.szTip,    data.szInfoTitle,
                       data.szInfo, data.dwInfoFlags, data.uVersion, IconWidth(data.hIcon)};
        call.taken = !refuse(action) && (action == NIM_ADD ? !present : present);
        if (call.taken && action == NIM_ADD) {
            present = true;
        } else if (call.taken && action == NIM_DELETE) {
            present = false;
        }
        calls.push_back(call);
        return call.taken;
    }
};

// The core's side of the window: what reached it.
class RecordingEvents final : public app::MainWindowEvents {
public:
    void OnTimer(schedule::TimerId /*id*/) override {}
    void OnTrayClick(app::TrayClick click) override { clicks.push_back(click); }
    void OnCommand(app::Command command) override { commands.push_back(command); }
    std::vector<app::TrayClick> clicks;
    std::vector<app::Command> commands;
};

LPARAM Version4(UINT event) {
    return MAKELPARAM(event, shell::win32::kTrayIconId);
}

class HiddenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.Connect(&m_events);
        ASSERT_NE(Window(), nullptr);
    }
    void TearDown() override { m_window.Connect(nullptr); }

    HWND Window() { return m_window.window(); }

    // Hands on what waits in the queue, as the program's loop does.
    void Pump() {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE) {
            m_window.PumpOne();
        }
    }

    // Pumps until `done` holds; false after `seconds` (a bound for a broken
    // program, not a measurement).
    bool PumpUntil(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Pump();
        }
        return true;
    }

    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        ::SendMessageW(Window(), message, wParam, lParam);
    }
    void Callback(LPARAM lParam) { Send(shell::win32::kTrayCallbackMessage, 0, lParam); }
    void RetryTick() { Send(WM_TIMER, shell::win32::kTrayRetryTimer); }
    void TaskbarCreated() { Send(::RegisterWindowMessageW(L"TaskbarCreated")); }

    FakeShell m_shell;
    RecordingEvents m_events;
    HiddenWindow m_window{::GetModuleHandleW(nullptr), "Harukopier", m_shell.Shell()};
};

TEST_F(HiddenWindowTest, TheIconIsAddedWithItsTipShownAndVersion4) {
    m_window.AddTrayIcon("Harukopier");
    EXPECT_TRUE(m_window.trayIcon().added());
    EXPECT_EQ(m_shell.Actions(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
    const ShellCall& add = m_shell.calls[0];
    EXPECT_EQ(add.flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), UINT{NIF_MESSAGE | NIF_ICON | NIF_TIP});
    EXPECT_EQ(add.tip, L"Harukopier");
    EXPECT_EQ(m_shell.calls[1].version, UINT{NOTIFYICON_VERSION_4});
    // Under version 4 a tip shows only with NIF_SHOWTIP: every call carries it.
    for (const ShellCall& call : m_shell.calls) {
        EXPECT_NE(call.flags & NIF_SHOWTIP, 0U) << call.action;
    }
}

TEST_F(HiddenWindowTest, ARefusedAddIsTriedAgainAndTheIconIsNotTakenForAdded) {
    int refusals = 2;
    m_shell.refuse = [&](DWORD action) { return action == NIM_ADD && refusals-- > 0; };
    m_window.AddTrayIcon("Harukopier");
    EXPECT_FALSE(m_window.trayIcon().added());

    // While the icon is missing, nothing modifies or deletes it; a notice waits for it.
    m_window.SetTip("Harukopier — A コースが失敗しています");
    m_window.ShowNotice(
        {'A', 1, app::NoticeIcon::Warning, "Harukopier", "A コースのバックアップに失敗しました。", ""});
    EXPECT_EQ(m_shell.Last(NIM_DELETE), nullptr);
    EXPECT_EQ(m_shell.Last(NIM_SETVERSION), nullptr);

    RetryTick();  // refused a second time
    EXPECT_FALSE(m_window.trayIcon().added());
    // The real retry timer adds it: with the tip of now, and the notice that waited.
    ASSERT_TRUE(PumpUntil([&] { return m_window.trayIcon().added(); }, 3 * NotificationIcon::kRetryMs / 1000))
        << "no retry came";
    const ShellCall* add = m_shell.Last(NIM_ADD);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->taken);
    EXPECT_EQ(add->tip, L"Harukopier — A コースが失敗しています");
    const ShellCall* notice = m_shell.Last(NIM_MODIFY);
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->flags & NIF_INFO, 0U);
    EXPECT_EQ(notice->infoTitle, L"Harukopier");

    m_window.RemoveTrayIcon();
    EXPECT_FALSE(m_shell.present);
}

TEST_F(HiddenWindowTest, RetriesEndAfterAWhileAndTheTaskbarStartsThemAgain) {
    bool ready = false;
    m_shell.refuse = [&](DWORD action) { return action == NIM_ADD && !ready; };
    m_window.AddTrayIcon("Harukopier");
    for (int tick = 0; tick < NotificationIcon::kRetryTries + 5; ++tick) {
        RetryTick();
    }
    EXPECT_EQ(m_shell.Count(NIM_ADD), 1 + NotificationIcon::kRetryTries) << "the first add and every retry";

    ready = true;
    TaskbarCreated();  // Explorer is up at last
    EXPECT_TRUE(m_window.trayIcon().added());
    EXPECT_TRUE(m_shell.present);
}

TEST_F(HiddenWindowTest, TheTaskbarMadeAnewAndASecondStartBringTheIconBack) {
    m_window.AddTrayIcon("Harukopier");
    ASSERT_TRUE(m_shell.present);

    m_shell.present = false;  // Explorer restarted: its new notification area is empty
    TaskbarCreated();
    EXPECT_TRUE(m_shell.present);
    EXPECT_TRUE(m_window.trayIcon().added());

    // A second start asks while the icon is there: it stays one icon, still added.
    const std::size_t before = m_shell.calls.size();
    Send(::RegisterWindowMessageW(shell::win32::kShowTrayIconMessage));
    EXPECT_GT(m_shell.calls.size(), before);
    EXPECT_TRUE(m_shell.present);
    EXPECT_TRUE(m_window.trayIcon().added());

    // Once removed, the icon is wanted no more: neither the taskbar nor a second start adds it.
    m_window.RemoveTrayIcon();
    TaskbarCreated();
    Send(::RegisterWindowMessageW(shell::win32::kShowTrayIconMessage));
    EXPECT_FALSE(m_shell.present);
}

TEST_F(HiddenWindowTest, TheTipIsSetOnlyWhenItChanges) {
    m_window.AddTrayIcon("Harukopier");
    const auto modifies = [&] { return m_shell.Count(NIM_MODIFY); };
    m_window.SetTip("Harukopier");
    EXPECT_EQ(modifies(), 0);
    m_window.SetTip("Harukopier — A: 12 ファイル");
    m_window.SetTip("Harukopier — A: 12 ファイル");
    ASSERT_EQ(modifies(), 1);
    const ShellCall* tip = m_shell.Last(NIM_MODIFY);
    EXPECT_EQ(tip->flags & (NIF_TIP | NIF_SHOWTIP), UINT{NIF_TIP | NIF_SHOWTIP});
    EXPECT_EQ(tip->tip, L"Harukopier — A: 12 ファイル");

    // A modify that fails means the icon is gone: it is added again, with the tip.
    m_shell.present = false;
    m_window.SetTip("Harukopier — B: 3 ファイル");
    EXPECT_FALSE(m_window.trayIcon().added());
    RetryTick();
    EXPECT_TRUE(m_window.trayIcon().added());
    EXPECT_EQ(m_shell.Last(NIM_ADD)->tip, L"Harukopier — B: 3 ファイル");
}

// What each event of the tray callback asks of the core: the old format (the event
// alone) and NOTIFYICON_VERSION_4 (event and icon id).
TEST_F(HiddenWindowTest, TrayEventsBecomeTheCoresClicks) {
    m_window.AddTrayIcon("Harukopier");
    using app::TrayClick;
    const struct {
        const char* name;
        std::vector<UINT> events;
        std::vector<TrayClick> clicks;
    } cases[] = {
        {"right click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}, {TrayClick::Context}},
        {"Shift+F10 or the menu key", {WM_CONTEXTMENU}, {TrayClick::Context}},
        {"Enter or Space", {NIN_KEYSELECT}, {TrayClick::Context}},
        {"left click", {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}, {TrayClick::Primary}},
        {"double click",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         {TrayClick::Primary, TrayClick::Double, TrayClick::Primary}},
        {"moves and balloons", {WM_MOUSEMOVE, NIN_BALLOONSHOW, NIN_BALLOONTIMEOUT, NIN_POPUPOPEN}, {}},
        {"key after a right click",
         {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_CONTEXTMENU, WM_CONTEXTMENU},
         {TrayClick::Context, TrayClick::Context}},
    };
    for (const bool version4 : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (version4 ? ", version 4" : ", old format"));
            m_events.clicks.clear();
            for (const UINT event : c.events) {
                Callback(version4 ? Version4(event) : static_cast<LPARAM>(event));
            }
            EXPECT_EQ(m_events.clicks, c.clicks);
        }
    }
}

TEST_F(HiddenWindowTest, ABalloonTooLongForTheShellKeepsItsLastLineAndShowsItsSeverity) {
    m_window.AddTrayIcon("Harukopier");
    std::string text;
    for (int line = 0; line < 20; ++line) {
        text +=
            "A コース: C:\\Users\\u\\Documents\\フォルダ " + std::to_string(line) + " を読めませんでした\n";
    }
    const std::string logLine =
        "詳しくは実行ログ C:\\Users\\u\\Harukopier.log をご覧ください (クリックで開きます)。";
    m_window.ShowNotice(
        {'A', 20, app::NoticeIcon::Warning, "Harukopier", text + logLine, "C:\\Users\\u\\Harukopier.log"});
    const ShellCall* balloon = m_shell.Last(NIM_MODIFY);
    ASSERT_NE(balloon, nullptr);
    const std::wstring wideLog = platform::win32::WideFromUtf8(logLine);
    ASSERT_GT(balloon->info.size(), wideLog.size());
    EXPECT_LT(balloon->info.size(), 256U);
    EXPECT_EQ(balloon->info.substr(balloon->info.size() - wideLog.size()), wideLog);
    EXPECT_EQ(balloon->info.rfind(L"…\n"), balloon->info.size() - wideLog.size() - 2);
    EXPECT_EQ(balloon->infoFlags, static_cast<DWORD>(NIIF_WARNING));

    m_window.ShowNotice(
        {0, 0, app::NoticeIcon::Information, "今すぐバックアップ", "1 コースをバックアップしました。", ""});
    balloon = m_shell.Last(NIM_MODIFY);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->info, L"1 コースをバックアップしました。");
    EXPECT_EQ(balloon->infoFlags, static_cast<DWORD>(NIIF_INFO));
}

TEST_F(HiddenWindowTest, AClickOnTheBalloonOpensItsFile) {
    m_window.AddTrayIcon("Harukopier");
    m_window.ShowNotice({'C', 2, app::NoticeIcon::Warning, "Harukopier", "C コース: 2 件失敗",
                         "C:\\Users\\u\\Harukopier.log"});
    const ShellCall* balloon = m_shell.Last(NIM_MODIFY);
    ASSERT_NE(balloon, nullptr);
    EXPECT_NE(balloon->flags & NIF_INFO, 0U);
    Callback(Version4(NIN_BALLOONUSERCLICK));
    EXPECT_EQ(m_shell.opened, (std::vector<std::string>{"C:\\Users\\u\\Harukopier.log"}));

    // A balloon without a file: a click opens nothing.
    m_window.ShowNotice(
        {'D', 0, app::NoticeIcon::Warning, "Harukopier", "D コース: 空き容量が少なくなっています", ""});
    Callback(Version4(NIN_BALLOONUSERCLICK));
    EXPECT_EQ(m_shell.opened.size(), 1U);
    EXPECT_TRUE(m_events.clicks.empty());

    // A file that cannot be opened is said in a box over the main window.
    m_window.ShowNotice(
        {'C', 2, app::NoticeIcon::Warning, "Harukopier", "C コース: 2 件失敗", "C:\\gone\\Harukopier.log"});
    m_shell.openResult = platform::OsErrorFromCode(ERROR_FILE_NOT_FOUND, "open", "C:\\gone\\Harukopier.log");
    ModalAnswerer answerer(Window());
    Callback(Version4(NIN_BALLOONUSERCLICK));
    ASSERT_EQ(answerer.answered().size(), 1U);
    EXPECT_NE(platform::win32::Utf8FromWide(answerer.answered()[0].text).find("C:\\gone\\Harukopier.log"),
              std::string::npos);
}

TEST_F(HiddenWindowTest, AScaleChangeLoadsTheIconAtItsNewSize) {
    m_window.AddTrayIcon("Harukopier");
    const int before = m_shell.calls[0].iconWidth;
    EXPECT_EQ(before, ::GetSystemMetricsForDpi(SM_CXSMICON, ::GetDpiForWindow(Window())));
    RECT suggested{0, 0, 10, 10};
    Send(WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    const ShellCall* modify = m_shell.Last(NIM_MODIFY);
    ASSERT_NE(modify, nullptr);
    EXPECT_NE(modify->flags & NIF_ICON, 0U);
    EXPECT_EQ(modify->iconWidth, ::GetSystemMetricsForDpi(SM_CXSMICON, 192));
    EXPECT_GT(modify->iconWidth, before);
}

// After the popup menu the hidden window is the foreground window, and keys go to
// it through the dialog manager. Esc, Enter and Alt+F4 must end nothing; a close
// posted from outside (taskkill, the installer) still ends the program.
TEST_F(HiddenWindowTest, TheMenusIdsReachTheCoreAsItsCommands) {
    using app::Command;
    const struct {
        WPARAM id;
        std::vector<Command> commands;
    } cases[] = {
        {32780, {Command::OpenCourse('A')}},
        {32781, {Command::OpenCourse('B')}},
        {32782, {Command::OpenCourse('C')}},
        {32783, {Command::OpenCourse('D')}},
        {32788, {Command::OpenCourse('E')}},
        {32789, {Command::OpenCourse('F')}},
        {32790, {Command::OpenCourse('G')}},
        {32792, {Command::BackupNow()}},
        {32778, {Command::About()}},
        {32779, {Command::Exit()}},
        {32784, {}},  // the gap between D and E
        {32787, {}},
        {IDOK, {}},  // Enter and Esc to the window
        {IDCANCEL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_events.commands.clear();
        ASSERT_TRUE(::PostMessageW(Window(), WM_COMMAND, c.id, 0));
        Pump();
        EXPECT_EQ(m_events.commands, c.commands);
    }
    // The version item of the window's system menu is the menu's version item.
    m_events.commands.clear();
    ASSERT_TRUE(::PostMessageW(Window(), WM_SYSCOMMAND, shell::win32::kSystemMenuVersionItem, 0));
    Pump();
    EXPECT_EQ(m_events.commands, std::vector<Command>{Command::About()});
}

TEST_F(HiddenWindowTest, KeysToTheHiddenWindowEndNothing) {
    m_window.AddTrayIcon("Harukopier");
    const struct {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM data;
    } keys[] = {
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 1},
        {"Enter", WM_KEYDOWN, VK_RETURN, 1},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1 | (KF_ALTDOWN << 16))},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        ASSERT_TRUE(::PostMessageW(Window(), key.message, key.key, key.data));
        Pump();
        Pump();  // what the key posted in turn (Alt+F4: the close command)
        EXPECT_TRUE(m_events.commands.empty());
        EXPECT_TRUE(m_shell.present);
    }
    ASSERT_TRUE(::PostMessageW(Window(), WM_CLOSE, 0, 0));
    Pump();
    EXPECT_EQ(m_events.commands, (std::vector<app::Command>{app::Command::CloseRequested()}));
}

TEST_F(HiddenWindowTest, MessageBoxesAreOwnedByTheMainWindow) {
    ModalAnswerer answerer(Window(), {IDNO});
    const app::BoxAnswer answer = m_window.ShowMessageBox(
        {"", std::string(app::kExitConfirmation), app::BoxButtons::YesNo, app::BoxIcon::Warning});
    EXPECT_EQ(answer, app::BoxAnswer::No);
    ASSERT_EQ(answerer.answered().size(), 1U) << "no box owned by the main window";
    EXPECT_EQ(platform::win32::Utf8FromWide(answerer.answered()[0].caption), "Harukopier");
    EXPECT_EQ(platform::win32::Utf8FromWide(answerer.answered()[0].text), app::kExitConfirmation);
}

}  // namespace
