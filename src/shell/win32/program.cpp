#include "shell/win32/program.h"

#include <string>

#include "app/tray_program.h"
#include "backup/run_log.h"
#include "platform/clock.h"
#include "platform/settings_location.h"
#include "shell/win32/hidden_window.h"
#include "shell/win32/modal_windows.h"
#include "shell/win32/proc_barrier.h"

namespace harukopier::shell::win32 {

namespace {

constexpr const char* kUnexpectedError = "予期しないエラーが起きました。";

std::filesystem::path SettingsFile(const std::string& programName) {
    const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
    return location.ok() ? location.value().settingsFile : std::filesystem::path();
}

// Errors caught at a window procedure go to the run log and into the stop box
// over the main window, one box at a time.
ErrorReporter MakeErrorReporter(const std::string& programName, HiddenWindow& window) {
    return [programName, &window, boxOpen = false](const std::string& text) mutable {
        const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
        if (location.ok()) {
            backup::RunLog(location.value().logFile).Line(std::string(kUnexpectedError) + " " + text);
        }
        if (boxOpen) {
            return;
        }
        boxOpen = true;
        window.ShowMessageBox({programName, std::string(kUnexpectedError) + "\n" + text, ui::BoxButtons::Ok,
                               ui::BoxIcon::Stop});
        boxOpen = false;
    };
}

}  // namespace

// COM (for the pickers and for opening a file) and the common controls (for the
// course dialog) are taken when they are used, not here: the program spends
// nearly all its life waiting, and should weigh no more than it needs then.
int RunProgram(HINSTANCE instance) {
    // When a copy runs already, this one ends at its single-instance guard; the
    // user who started it again wants to see the icon.
    AskRunningCopyToShowTrayIcon();

    const std::string programName = platform::ProgramName();
    const platform::SystemClock clock;
    HiddenWindow window(instance, programName);
    SetErrorReporter(MakeErrorReporter(programName, window));
    Win32ModalWindows windows(
        instance, clock, programName, [programName] { return SettingsFile(programName); },
        [&window] { return window.window(); });

    app::AppSetup setup;
    setup.programName = programName;
    app::TrayProgram program({window, window, window, window, windows, window}, clock, std::move(setup));
    int status = 1;
    GuardProc("Harukopier", [&] { status = program.Run(); });
    SetErrorReporter({});
    return status;
}

}  // namespace harukopier::shell::win32
