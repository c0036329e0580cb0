/*
 * Assembles the program for one of two sessions. The environment and the platform that Qt really
 * loaded decide between desktop and headless parts; both sets then go through RunTrayProgram,
 * which adds the timers, pump, loop and quit signals. One EventTarget links the parts that raise
 * events to the main window's handlers.
 */
#include "shell/qt/program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/guarded_call.h"
#include "app/tray_program.h"
#include "platform/clock.h"
#include "platform/settings_location.h"
#include "shell/qt/display.h"
#include "shell/qt/headless.h"
#include "shell/qt/japanese_texts.h"
#include "shell/qt/program_icon.h"
#include "shell/qt/qt_event_loop.h"
#include "shell/qt/qt_modal_boxes.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/qt_timers.h"
#include "shell/qt/qt_tray.h"
#include "shell/qt/qt_windows.h"
#include "shell/qt/quit_signals.h"

namespace harukopier::shell::qt {
namespace {

// Takes argc by reference because Qt keeps that reference: argc and argv must outlive the
// application object. `desktop` is set on both paths.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv, bool& desktop) {
    const DisplayChoice choice = ChooseDisplay([](const char* name) { return qgetenv(name); });
    // Must happen before the QApplication is constructed, since its constructor reads the
    // variable.
    if (!choice.platforms.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", choice.platforms);
    }
    if (!choice.tryDesktop) {
        desktop = false;
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    if (!UseJapaneseTexts(*application)) {
        // The program's own texts are Japanese still; only Qt's dialogs stay English.
        (void)std::fprintf(stderr, "%s: Qt's Japanese translation (qtbase_ja.qm) is not installed\n",
                           argv[0]);
    }
    // Asked only after construction, when Qt has settled on a platform. With a stale DISPLAY,
    // "xcb;offscreen" ends at offscreen, so the session counts as headless although a QApplication
    // exists.
    desktop = !IsHeadlessPlatform(QGuiApplication::platformName());
    // The program lives in the tray: closing its last dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

// Runs TrayProgram with the given parts and the ones every session shares.
int RunTrayProgram(const std::string& programName, app::MessageBoxes& boxes, app::TrayIcon& tray,
                   app::ModalWindows& windows, EventTarget& target, const platform::Clock& clock) {
    // Locals are destroyed in reverse order, so trayProgram goes first, while the parts it was
    // given still exist. Keep it declared last.
    QtTimers timers(target);
    QtEventPump pump;
    QtEventLoop loop(target);
    QuitSignals quitSignals;
    EndOnQuitSignals(quitSignals, target, loop);

    app::AppSetup setup;
    setup.programName = programName;
    app::TrayProgram trayProgram({timers, pump, boxes, tray, windows, loop}, clock, std::move(setup));
    return trayProgram.Run();
}

}  // namespace

int RunProgram(int& argc, char** argv) {
    const std::string programName = platform::ProgramName();
    bool desktop = false;
    const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv, desktop);
    QCoreApplication::setApplicationName(ToQString(programName));
    const platform::SystemClock clock;
    // Declared before the tray, timers and loop that are given a reference to it, so it outlives
    // them.
    EventTarget target;

    if (!desktop) {
        app::SetErrorReporter(app::MakeUnexpectedErrorReporter(programName, {}));
        HeadlessMessageBoxes boxes;
        HeadlessTray tray(programName);
        HeadlessWindows windows;
        return RunTrayProgram(programName, boxes, tray, windows, target, clock);
    }

    const QString caption = ToQString(programName);
    QGuiApplication::setWindowIcon(ProgramIcon());
    QtModalBoxes modalBoxes;
    // The lambda holds references to modalBoxes and caption, so it must not be called once this
    // function has returned.
    app::SetErrorReporter(app::MakeUnexpectedErrorReporter(programName, [&](const std::string& text) {
        modalBoxes.Message(nullptr, caption, ToQString(text), BoxButtons::Ok, BoxIcon::Stop);
    }));
    QtMessageBoxes boxes(modalBoxes);
    QtTray tray(target, ProgramIcon(), programName);
    QtModalWindows windows(modalBoxes, clock, caption);
    const int status = RunTrayProgram(programName, boxes, tray, windows, target, clock);
    // Removes the reporter before the return destroys the box object and caption that it refers
    // to.
    app::SetErrorReporter({});
    return status;
}

}  // namespace harukopier::shell::qt
