#include "shell/win32/program.h"

#include <string>

#include "app/guarded_call.h"
#include "app/tray_program.h"
#include "platform/clock.h"
#include "platform/settings_location.h"
#include "shell/win32/hidden_window.h"
#include "shell/win32/modal_windows.h"

namespace harukopier::shell::win32 {

namespace {

// Errors caught at a window procedure go into the stop box over the main window.
app::ErrorReporter MakeErrorReporter(const std::string& programName, HiddenWindow& window) {
    return app::MakeUnexpectedErrorReporter(programName, [programName, &window](const std::string& text) {
        window.ShowMessageBox({programName, text, ui::BoxButtons::Ok, ui::BoxIcon::Stop});
    });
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
    app::SetErrorReporter(MakeErrorReporter(programName, window));
    Win32ModalWindows windows(instance, clock, programName, [&window] { return window.window(); });

    app::AppSetup setup;
    setup.programName = programName;
    app::TrayProgram program({window, window, window, window, windows, window}, clock, std::move(setup));
    int status = 1;
    app::GuardCall("Harukopier", [&] { status = program.Run(); });
    app::SetErrorReporter({});
    return status;
}

}  // namespace harukopier::shell::win32
