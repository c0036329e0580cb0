// The real Harukopier.exe under Wine, in the suite's own Wine prefix: start-up
// backups, the move of an older settings file, the single-instance guard, the
// tray icon's popup menu, and the orderly end on WM_CLOSE and at sign-out.

#include <gtest/gtest.h>
#include <windows.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "menu_reader.h"
#include "modal_answerer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A path of the build machine, as Wine's Z: drive shows it.
fs::path OnDriveZ(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (const char c : unixPath) {
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    }
    return fs::path(path);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Polls until `done` holds; false when it still does not after a minute (a
// bound for a hung program, not a measurement).
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                          nullptr, nullptr);
    return bytes;
}

// Lines "id<TAB>checked<TAB>separator<TAB>text" of the open popup menu shown by
// `menuWindow`, read inside the program's process by the suite's hook (a menu
// handle of another process cannot be read under Wine).
std::vector<std::string> ReadOpenMenu(HWND menuWindow) {
    using namespace harukopier::win32test;
    HANDLE shared = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         static_cast<DWORD>(kMenuReaderBytes), kMenuReaderMemory);
    EXPECT_NE(shared, nullptr);
    HMODULE hooks = ::LoadLibraryW(OnDriveZ(HARUKOPIER_MENU_READER).c_str());
    EXPECT_NE(hooks, nullptr) << HARUKOPIER_MENU_READER;
    std::vector<std::string> lines;
    if (shared == nullptr || hooks == nullptr) {
        return lines;
    }
    const auto hook =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(hooks, kMenuReaderHook)));
    HHOOK placed =
        ::SetWindowsHookExW(WH_CALLWNDPROC, hook, hooks, ::GetWindowThreadProcessId(menuWindow, nullptr));
    EXPECT_NE(placed, nullptr);
    ::SendMessageW(menuWindow, ::RegisterWindowMessageW(kMenuReaderMessage), 0, 0);
    ::UnhookWindowsHookEx(placed);
    if (const auto* view = static_cast<const wchar_t*>(::MapViewOfFile(shared, FILE_MAP_READ, 0, 0, 0))) {
        std::wistringstream text(view);
        for (std::wstring line; std::getline(text, line);) {
            lines.push_back(Utf8(line));
        }
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(shared);
    ::FreeLibrary(hooks);
    return lines;
}

// Whether the notification area holds the program's icon (id 123 on its window):
// only an existing icon can be modified.
bool TrayIconPresent(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = 123;
    data.uFlags = NIF_TIP;
    std::wmemcpy(data.szTip, L"Harukopier", 11);
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Takes the program's icon out of the notification area, as a restarted Explorer
// or a failed add at sign-in leaves it.
void RemoveTrayIconFromOutside(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = 123;
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

fs::path KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* raw = nullptr;
    EXPECT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &raw)));
    fs::path path(raw != nullptr ? raw : L"");
    ::CoTaskMemFree(raw);
    return path;
}

class Program {
public:
    Program() {
        std::wstring commandLine = L"\"" + OnDriveZ(HARUKOPIER_PROGRAM).native() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &m_process) != FALSE;
    }
    ~Program() {
        if (m_started) {
            if (!Ended()) {
                ::TerminateProcess(m_process.hProcess, 99);
                ::WaitForSingleObject(m_process.hProcess, 10'000);
            }
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_started; }
    bool Ended() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }
    // The program's hidden main window (found by its class, window text and
    // process; its message boxes share the first two, but have an owner).
    HWND MainWindow() const { return FindOwn(L"#32770", L"Harukopier", false, true); }
    // The program's open popup menu window.
    HWND MenuWindow() const { return FindOwn(L"#32768", nullptr, true, false); }
    // A visible dialog of the program owned by its main window.
    HWND OwnedDialog() const {
        HWND window = nullptr;
        while ((window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == m_process.dwProcessId && ::IsWindowVisible(window) &&
                ::GetWindow(window, GW_OWNER) == MainWindow()) {
                return window;
            }
        }
        return nullptr;
    }

private:
    HWND FindOwn(const wchar_t* className, const wchar_t* title, bool visible, bool unowned) const {
        HWND window = nullptr;
        while ((window = ::FindWindowExW(nullptr, window, className, title)) != nullptr) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == m_process.dwProcessId && (!visible || ::IsWindowVisible(window)) &&
                (!unowned || ::GetWindow(window, GW_OWNER) == nullptr)) {
                return window;
            }
        }
        return nullptr;
    }

    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settingsFolder = KnownFolder(FOLDERID_RoamingAppData) / L"Harukopier";
        wchar_t windows[MAX_PATH] = {};
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        m_legacyFile = fs::path(windows) / L"Harukopier.INI";
        Clean();
        m_box = OnDriveZ(HARUKOPIER_SANDBOX);
        fs::remove_all(m_box);
        fs::create_directories(m_box / L"source" / L"sub" / L"深い");
        fs::create_directories(m_box / L"dest");
        WriteAll(m_box / L"source" / L"a.txt", "alpha");
        WriteAll(m_box / L"source" / L"sub" / L"b.txt", "beta");
        WriteAll(m_box / L"source" / L"sub" / L"深い" / L"春.txt", "haru");
    }
    void TearDown() override { Clean(); }

    void Clean() {
        std::error_code ec;
        if (fs::exists(m_legacyFile, ec)) {
            ::SetFileAttributesW(m_legacyFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove(m_legacyFile, ec);
        if (fs::exists(m_settingsFolder / L"Harukopier.INI", ec)) {
            ::SetFileAttributesW((m_settingsFolder / L"Harukopier.INI").c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(m_settingsFolder, ec);
    }

    // Course A: active, backs up the folder `source` into `dest` at start-up.
    std::string CourseA() const {
        return "[KobexProf "
               "A]\r\npage1_action=1\r\npage1_radi_file=0\r\npage1_radi_folder=1\r\npage1_edi_moto=" +
               (m_box / L"source").string() + "\r\npage1_edi_saki=" + (m_box / L"dest").string() +
               "\\\r\npage2_kido_che=1\r\n";
    }

    std::vector<fs::path> CopyFolders() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(m_box / L"dest")) {
            if (entry.path().filename().native().starts_with(L"KobexA")) {
                copies.push_back(entry.path());
            }
        }
        return copies;
    }

    fs::path SettingsFile() const { return m_settingsFolder / L"Harukopier.INI"; }

    // WM_CLOSE ends the program with status 0 and frees the single-instance guard.
    static void CloseInOrder(Program& program) {
        HWND window = program.MainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
        EndedInOrder(program);
    }

    // Opens the tray menu by `event` of the tray callback and closes it with Esc;
    // false when no menu opened.
    static bool OpenAndCloseMenu(Program& program, LPARAM event = WM_RBUTTONDOWN) {
        if (::PostMessageW(program.MainWindow(), WM_USER + 100, 0, event) == FALSE ||
            !WaitUntil([&] { return program.MenuWindow() != nullptr || program.Ended(); }) ||
            program.MenuWindow() == nullptr) {
            return false;
        }
        ::PostMessageW(program.MenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        return WaitUntil([&] { return program.MenuWindow() == nullptr; });
    }

    static void EndedInOrder(Program& program) {
        ASSERT_TRUE(WaitUntil([&] { return program.Ended(); })) << "the program did not end";
        EXPECT_EQ(program.ExitCode(), 0U);
        ::SetLastError(ERROR_SUCCESS);
        HANDLE guard = ::CreateMutexW(nullptr, TRUE, L"harbor_lights");
        EXPECT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the guard was not released";
        ::CloseHandle(guard);
    }

    fs::path m_box;
    fs::path m_settingsFolder;
    fs::path m_legacyFile;
};

// "YYYYMMDDhhmmss" of the Windows local time now.
std::string LocalStampNow() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

// The suite runs with TZ=Asia/Tokyo, as MSYS and Cygwin set it: Windows (Wine)
// is in Japan's zone, while the C runtime would read that name as UTC. The copy
// folder, the run log and the recorded times follow the Windows zone.
TEST_F(ProgramTest, StartupBackupCopiesTheFolderTreeAndRecordsTheKeys) {
    WriteAll(SettingsFile(), CourseA());
    const std::string before = LocalStampNow();
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] {
        return program.MainWindow() != nullptr && CopyFolders().size() == 1 &&
               ReadAll(SettingsFile()).find("_sEc=") != std::string::npos;
    })) << ReadAll(SettingsFile());
    const std::string after = LocalStampNow();
    const fs::path copy = CopyFolders().front();
    ASSERT_EQ(copy.filename().native().size(), 20U) << copy;  // KobexA + YYYYMMDDhhmmss
    const std::string stamp = copy.filename().string().substr(6);
    EXPECT_TRUE(stamp >= before && stamp <= after) << stamp << " not between " << before << " and " << after;
    // The run log's lines begin "YYYY-MM-DD hh:mm:ss" in the same local time.
    const std::string log = ReadAll(m_settingsFolder / L"Harukopier.log");
    ASSERT_GE(log.size(), 19U);
    std::string logged = log.substr(0, 19);
    std::erase_if(logged, [](char c) { return c == '-' || c == ':' || c == ' '; });
    EXPECT_TRUE(logged >= before && logged <= after) << log.substr(0, 19);
    EXPECT_EQ(ReadAll(copy / L"a.txt"), "alpha");
    EXPECT_EQ(ReadAll(copy / L"sub" / L"b.txt"), "beta");
    EXPECT_EQ(ReadAll(copy / L"sub" / L"深い" / L"春.txt"), "haru");
    EXPECT_FALSE(fs::exists(copy / L"source"));
    const std::string settings = ReadAll(SettingsFile());
    // The source time recorded (the time of the folder made moments before) is local too.
    EXPECT_TRUE(settings.find("_hOu=" + before.substr(8, 2)) != std::string::npos ||
                settings.find("_hOu=" + after.substr(8, 2)) != std::string::npos)
        << settings;
    for (const char* key : {"_yEar=", "_mOn=", "_dAy=", "_hOu=", "_mIn=", "_sEc="}) {
        EXPECT_NE(settings.find(key), std::string::npos) << key << " in\n" << settings;
    }
    EXPECT_NE(settings.find("flag=1"), std::string::npos) << settings;
    CloseInOrder(program);
}

TEST_F(ProgramTest, AnOlderSettingsFileInTheWindowsFolderIsCopiedOnFirstStart) {
    WriteAll(m_legacyFile, CourseA());
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr && CopyFolders().size() == 1; }));
    EXPECT_NE(ReadAll(SettingsFile()).find("page1_edi_moto=" + (m_box / L"source").string()),
              std::string::npos);
    EXPECT_EQ(ReadAll(m_legacyFile), CourseA()) << "the older file is left as it was";
    CloseInOrder(program);
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
    Program first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(WaitUntil([&] { return first.MainWindow() != nullptr; }));
    Program second;
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(WaitUntil([&] { return second.Ended(); })) << "the second copy kept running";
    EXPECT_EQ(second.ExitCode(), 0U);
    EXPECT_FALSE(first.Ended());
    CloseInOrder(first);
}

TEST_F(ProgramTest, TheTrayRightButtonOpensTheMenuWithTheActiveCoursesChecked) {
    WriteAll(SettingsFile(),
             "[KobexProf A]\r\npage1_action=1\r\n[KobexProf C]\r\npage1_action=1\r\n"
             "[KobexProf E]\r\npage1_action=0\r\n");
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    HWND window = program.MainWindow();
    ASSERT_TRUE(::PostMessageW(window, WM_USER + 100, 123, WM_RBUTTONDOWN));
    ASSERT_TRUE(WaitUntil([&] { return program.MenuWindow() != nullptr; })) << "no popup menu";

    const std::vector<std::string> expected{"32780\t1\t0\tA　コース",
                                            "32781\t0\t0\tB　コース",
                                            "32782\t1\t0\tC　コース",
                                            "32783\t0\t0\tD　コース",
                                            "32788\t0\t0\tE　コース",
                                            "32789\t0\t0\tF　コース",
                                            "32790\t0\t0\tG　コース",
                                            "0\t0\t1\t",
                                            "32792\t0\t0\t今すぐバックアップ　!!",
                                            "32778\t0\t0\tバージョン情報",
                                            "0\t0\t1\t",
                                            "32779\t0\t0\t終了"};
    EXPECT_EQ(ReadOpenMenu(program.MenuWindow()), expected);

    // Esc closes the menu and chooses nothing: the program runs on.
    ASSERT_TRUE(::PostMessageW(program.MenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0));
    ASSERT_TRUE(WaitUntil([&] { return program.MenuWindow() == nullptr; })) << "the menu stayed open";
    EXPECT_FALSE(program.Ended());
    CloseInOrder(program);
}

TEST_F(ProgramTest, SigningOutRemovesTheTrayIconAndEndsInOrder) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    HWND window = program.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return TrayIconPresent(window); })) << "the icon was never added";
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // Windows may end the process as soon as the message returns: the icon is gone by then.
    EXPECT_FALSE(TrayIconPresent(window));
    EndedInOrder(program);
}

// After the tray menu the hidden main window is the foreground window, and keys
// reach it. None of them ends the program: each is followed by a menu opened and
// closed again, which only a running program shows.
TEST_F(ProgramTest, KeysToTheHiddenMainWindowDoNotEndTheProgram) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    HWND window = program.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return TrayIconPresent(window); }));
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
        ASSERT_TRUE(OpenAndCloseMenu(program)) << "the program ended before the key";
        ASSERT_TRUE(::PostMessageW(window, key.message, key.key, key.data));
        // Twice: Alt+F4 posts its close command behind the first menu's request.
        EXPECT_TRUE(OpenAndCloseMenu(program) && OpenAndCloseMenu(program)) << "the key ended the program";
        EXPECT_FALSE(program.Ended());
        EXPECT_TRUE(TrayIconPresent(window));
    }
    CloseInOrder(program);
}

// 終了 asks first, in a box owned by the hidden main window (no taskbar button of
// its own): No leaves the program running, Yes ends it in order.
TEST_F(ProgramTest, ExitAsksInABoxOfTheMainWindowAndEndsOnYes) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    HWND window = program.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return TrayIconPresent(window); }));
    {
        harukopier::win32test::ModalAnswerer answerer(window, {IDNO});
        ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, 32779, 0));
        ASSERT_TRUE(WaitUntil([&] { return answerer.answered().size() == 1; }))
            << "no box of the main window";
        EXPECT_EQ(Utf8(answerer.answered()[0].text), "Harukopierを終了します。");
        EXPECT_EQ(Utf8(answerer.answered()[0].caption), "Harukopier");
        ASSERT_TRUE(OpenAndCloseMenu(program)) << "No ended the program";
        EXPECT_TRUE(TrayIconPresent(window));
    }
    harukopier::win32test::ModalAnswerer answerer(window, {IDYES});
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, 32779, 0));
    EndedInOrder(program);
    EXPECT_EQ(answerer.answered().size(), 1U);
}

// The version box and a course's dialog belong to the hidden main window, so they
// get no taskbar button with an empty title.
TEST_F(ProgramTest, TheVersionBoxAndTheCourseDialogAreOwnedByTheMainWindow) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    HWND window = program.MainWindow();

    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, 32778, 0));
    ASSERT_TRUE(WaitUntil([&] { return program.OwnedDialog() != nullptr; }))
        << "no version box of the main window";
    HWND box = program.OwnedDialog();
    EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));

    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, 32782, 0));  // course C
    ASSERT_TRUE(WaitUntil([&] { return program.OwnedDialog() != nullptr; }))
        << "no course dialog of the main window";
    HWND dialog = program.OwnedDialog();
    EXPECT_NE(::GetDlgItem(dialog, 1010), nullptr) << "not the course dialog";
    {
        harukopier::win32test::ModalAnswerer answerer(dialog, {IDYES});  // "今の設定内容を破棄します。"
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    }
    CloseInOrder(program);
}

// The notification area lost the icon (Explorer restarted, or the add at sign-in
// failed): the taskbar's TaskbarCreated, and a second start of the program, bring
// it back; the second copy still ends at once.
TEST_F(ProgramTest, TheTaskbarAndASecondStartBringTheIconBack) {
    Program first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(WaitUntil([&] { return first.MainWindow() != nullptr; }));
    HWND window = first.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return TrayIconPresent(window); }));

    RemoveTrayIconFromOutside(window);
    ASSERT_FALSE(TrayIconPresent(window));
    ASSERT_TRUE(::PostMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0));
    EXPECT_TRUE(WaitUntil([&] { return TrayIconPresent(window); })) << "TaskbarCreated did not add the icon";

    RemoveTrayIconFromOutside(window);
    ASSERT_FALSE(TrayIconPresent(window));
    Program second;
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(WaitUntil([&] { return second.Ended(); })) << "the second copy kept running";
    EXPECT_EQ(second.ExitCode(), 0U);
    EXPECT_TRUE(WaitUntil([&] { return TrayIconPresent(window); }))
        << "the second start did not bring the icon back";
    CloseInOrder(first);
}

// The notification area sits at the bottom of the screen: the menu opens upward
// from the pointer there, so that it covers neither the icon nor lies under the
// pointer (where the right button's release would choose an item); high on the
// screen it opens downward.
TEST_F(ProgramTest, TheTrayMenuOpensAwayFromTheScreensNearestEdge) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    for (const int y : {screenHeight - 10, 40}) {
        SCOPED_TRACE(::testing::Message() << "pointer at y " << y);
        ASSERT_TRUE(::SetCursorPos(300, y));
        ASSERT_TRUE(::PostMessageW(program.MainWindow(), WM_USER + 100, 0, MAKELPARAM(WM_RBUTTONDOWN, 123)));
        ASSERT_TRUE(WaitUntil([&] { return program.MenuWindow() != nullptr; })) << "no popup menu";
        std::this_thread::sleep_for(500ms);  // shown and placed
        RECT menu{};
        ::GetWindowRect(program.MenuWindow(), &menu);
        if (y > screenHeight / 2) {
            EXPECT_LE(menu.bottom, y + 1) << "the menu reaches below the pointer";
        } else {
            EXPECT_GE(menu.top, y - 1) << "the menu reaches above the pointer";
        }
        ::PostMessageW(program.MenuWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        ASSERT_TRUE(WaitUntil([&] { return program.MenuWindow() == nullptr; }));
    }
    CloseInOrder(program);
}

// Keyboard users reach the menu: the context-menu request of NOTIFYICON_VERSION_4
// (Shift+F10, the menu key) and Enter on the icon open it.
TEST_F(ProgramTest, TheKeyboardOpensTheTrayMenu) {
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }));
    EXPECT_TRUE(OpenAndCloseMenu(program, MAKELPARAM(WM_CONTEXTMENU, 123))) << "WM_CONTEXTMENU";
    EXPECT_TRUE(OpenAndCloseMenu(program, MAKELPARAM(NIN_KEYSELECT, 123))) << "NIN_KEYSELECT";
    CloseInOrder(program);
}

}  // namespace
