#include "app/main_window.h"

#include <utility>

#include "app/app_texts.h"
#include "app/tray_menu.h"
#include "settings/keys.h"

namespace harukopier::app {

namespace key = settings::key;

MainWindow::MainWindow(MainWindowServices services, FrontEnd frontEnd, std::string appTitle)
    : m_services(services),
      m_frontEnd(frontEnd),
      m_scheduler({services.store, services.engine}, frontEnd.timers, services.clock),
      m_reporter(frontEnd.boxes, frontEnd.tray, services.log, std::move(appTitle)) {
    m_context.pump = &frontEnd.pump;
}

void MainWindow::WriteForceFlag(int value) {
    platform::Status written =
        m_services.store.SetInt(settings::kRootSection, settings::kForceFlagKey, value);
    if (!written.ok()) {
        schedule::Outcome failed;
        failed.failedWrites.push_back(written.error());
        m_reporter.Take(failed);
    }
}

void MainWindow::Start() {
    m_frontEnd.tray.AddTrayIcon(kTrayTip);
    m_context.now = m_services.clock.Now();
    WriteForceFlag(1);
    const schedule::Outcome startup = m_scheduler.RunStartupBackups(m_context);
    m_scheduler.ArmActiveCourses();
    WriteForceFlag(1);
    m_pendingCourse = 0;
    // Told only now, so that a box does not hold up the other courses' runs and timers.
    m_reporter.Take(startup);
}

void MainWindow::OnTimer(schedule::TimerId id) {
    m_context.now = m_services.clock.Now();
    const schedule::Outcome outcome = m_scheduler.OnTimer(id, m_context);
    m_reporter.Take(outcome);
}

void MainWindow::OnTrayClick(TrayClick click) {
    if (click != TrayClick::Context) {
        return;
    }
    const std::vector<MenuItem> items = BuildTrayMenu(m_services.store);
    m_reporter.MenuOpened();
    const int chosen = m_frontEnd.tray.ShowPopupMenu(items);
    m_reporter.MenuClosed();
    if (chosen != 0) {
        OnCommand(chosen);
    }
}

bool MainWindow::OnCommand(int commandId) {
    if (const settings::Course* course = settings::CourseByMenuCommand(commandId)) {
        OnCourseCommand(*course);
        return true;
    }
    switch (commandId) {
        case kCommandBackupNow:
            OnBackupNow();
            return true;
        case kCommandAbout:
            OnAbout();
            return true;
        case kCommandExit:
            OnExit();
            return true;
        case kCommandOk:
        case kCommandCancel:
            // Like a dialog's OK and Cancel: the main loop ends, the window goes.
            m_frontEnd.loop.RequestQuit();
            return true;
        default:
            return false;
    }
}

void MainWindow::OnCourseCommand(const settings::Course& course) {
    if (m_dialogOpen[static_cast<std::size_t>(course.index - 1)]) {
        m_frontEnd.windows.RaiseCourseDialog(course.letter);
        return;
    }
    m_scheduler.Disarm(course);
    const int outer = m_pendingCourse;
    m_pendingCourse = course.index;
    OpenCourseSettings(course);
    // A dialog opened inside another one closes first; the outer one is pending again.
    m_pendingCourse = outer;
}

void MainWindow::OpenCourseSettings(const settings::Course& course) {
    bool& open = m_dialogOpen[static_cast<std::size_t>(course.index - 1)];
    open = true;
    m_frontEnd.windows.RunCourseDialog(course.letter, m_reporter);
    open = false;
    // Each dialog re-arms its own course from what is stored now.
    m_scheduler.Rearm(course);
}

void MainWindow::OnBackupNow() {
    schedule::Outcome outcome;
    for (const settings::Course& course : settings::kCourses) {
        if (m_services.store.GetInt(course.section, key::kAction, 0) != 1) {
            continue;
        }
        WriteForceFlag(0);
        schedule::RunBackupAndRecord({m_services.store, m_services.engine}, m_context, course, outcome);
    }
    WriteForceFlag(1);
    m_reporter.Take(outcome);
}

void MainWindow::OnExit() {
    if (m_reporter.Ask(std::string(kExitConfirmation), BoxButtons::YesNo) == BoxAnswer::No) {
        return;
    }
    m_frontEnd.tray.RemoveTrayIcon();
    m_frontEnd.loop.RequestQuit();
}

void MainWindow::OnAbout() {
    m_reporter.BoxOpened();
    m_frontEnd.windows.RunVersionBox(kVersionText);
    m_reporter.BoxClosed();
}

void MainWindow::OnDestroy() {
    m_scheduler.DisarmAll();
    m_frontEnd.tray.RemoveTrayIcon();
}

}  // namespace harukopier::app
