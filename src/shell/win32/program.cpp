#include "shell/win32/program.h"

#include <commctrl.h>

#include <string>

#include "app/tray_program.h"
#include "backup/run_log.h"
#include "platform/clock.h"
#include "platform/settings_location.h"
#include "shell/win32/gui_handles.h"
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

// Errors caught at a window procedure go to the run log and into the stop box,
// one box at a time.
ErrorReporter MakeErrorReporter(const std::string& programName) {
    return [programName, boxOpen = false](const std::string& text) mutable {
        const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
        if (location.ok()) {
            backup::RunLog(location.value().logFile).Line(std::string(kUnexpectedError) + " " + text);
        }
        if (boxOpen) {
            return;
        }
        boxOpen = true;
        ShowMessageBoxOver(nullptr, {programName, std::string(kUnexpectedError) + "\n" + text,
                                     ui::BoxButtons::Ok, ui::BoxIcon::Stop});
        boxOpen = false;
    };
}

}  // namespace

int RunProgram(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const ComScope com;  // the shell's pickers

    const std::string programName = platform::ProgramName();
    SetErrorReporter(MakeErrorReporter(programName));
    const platform::SystemClock clock;
    HiddenWindow window(instance, programName);
    Win32ModalWindows windows(instance, clock, programName,
                              [programName] { return SettingsFile(programName); });

    app::AppSetup setup;
    setup.programName = programName;
    app::TrayProgram program({window, window, window, window, windows, window}, clock, std::move(setup));
    int status = 1;
    GuardProc("Harukopier", [&] { status = program.Run(); });
    SetErrorReporter({});
    return status;
}

}  // namespace harukopier::shell::win32
