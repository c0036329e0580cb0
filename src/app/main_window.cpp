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
      m_reporter(frontEnd.boxes, frontEnd.tray, services.log, services.clock, std::move(appTitle)),
      m_tip(frontEnd.tray, services.clock) {
    m_context.pump = &frontEnd.pump;
    m_context.progress = &m_tip;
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

void MainWindow::Tell(const schedule::Outcome& outcome, Pass pass) {
    m_tip.Take(outcome);
    m_reporter.Take(outcome, pass);
}

void MainWindow::Start() {
    m_frontEnd.tray.AddTrayIcon(kTrayTip);
    m_context.now = m_services.clock.Now();
    WriteForceFlag(1);
    const schedule::Outcome startup = m_scheduler.RunStartupBackups(m_context);
    if (!ending()) {
        m_scheduler.ArmActiveCourses();
    }
    WriteForceFlag(1);
    m_pendingCourse = 0;
    // Told only now, so that a box does not hold up the other courses' runs and timers.
    Tell(startup);
}

void MainWindow::OnTimer(schedule::TimerId id) {
    if (ending()) {
        return;  // a tick that was on its way when the program began to end
    }
    m_context.now = m_services.clock.Now();
    const schedule::Outcome outcome = m_scheduler.OnTimer(id, m_context);
    Tell(outcome);
}

void MainWindow::OnTrayClick(TrayClick click) {
    if (click != TrayClick::Context || ending()) {
        return;
    }
    const std::vector<MenuItem> items = BuildTrayMenu(m_services.store);
    m_reporter.MenuOpened();
    const std::optional<Command> chosen = m_frontEnd.tray.ShowPopupMenu(items);
    m_reporter.MenuClosed();
    if (chosen) {
        OnCommand(*chosen);
    }
}

void MainWindow::OnCommand(Command command) {
    switch (command.verb) {
        case Command::Verb::OpenCourse:
            if (const settings::Course* course = settings::CourseByLetter(command.courseLetter)) {
                OnCourseCommand(*course);
            }
            return;
        case Command::Verb::BackupNow:
            OnBackupNow();
            return;
        case Command::Verb::About:
            OnAbout();
            return;
        case Command::Verb::Exit:
            OnExit();
            return;
        case Command::Verb::CloseRequested:
            // A close from outside, the end of the session, a quit signal: the
            // program ends without asking.
            EndProgram();
            return;
    }
}

void MainWindow::OnCourseCommand(const settings::Course& course) {
    if (ending()) {
        return;
    }
    if (m_dialogOpen[course]) {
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
    bool& open = m_dialogOpen[course];
    open = true;
    m_frontEnd.windows.RunCourseDialog(course.letter, m_services.store, m_reporter);
    open = false;
    if (ending()) {
        return;  // the program ended while the dialog was open
    }
    // Each dialog re-arms its own course from what is stored now.
    if (!m_scheduler.Rearm(course)) {
        m_tip.Forget(course);  // switched off: no longer shown as failing
    }
}

void MainWindow::OnBackupNow() {
    if (ending()) {
        return;
    }
    schedule::Outcome outcome;
    for (const settings::Course& course : settings::kCourses) {
        if (ending()) {
            break;  // the program ended during the previous course's run
        }
        if (m_services.store.GetInt(course.section, key::kAction, 0) != 1) {
            continue;
        }
        WriteForceFlag(0);
        schedule::RunBackupAndRecord({m_services.store, m_services.engine}, m_context, course, outcome);
    }
    WriteForceFlag(1);
    Tell(outcome, Pass::BackupNow);
}

void MainWindow::OnExit() {
    if (ending()) {
        return;
    }
    if (m_reporter.Ask(std::string(kExitConfirmation), BoxButtons::YesNo) == BoxAnswer::No) {
        return;
    }
    EndProgram();
}

void MainWindow::EndProgram() {
    if (ending()) {
        return;
    }
    m_context.stopRequested = true;
    m_reporter.Silence();
    m_tip.Silence();
    m_scheduler.DisarmAll();
    m_frontEnd.tray.RemoveTrayIcon();
    m_frontEnd.loop.RequestQuit();
}

void MainWindow::OnAbout() {
    if (ending()) {
        return;
    }
    m_reporter.BoxOpened();
    m_frontEnd.windows.RunVersionBox(kVersionText);
    m_reporter.BoxClosed();
}

void MainWindow::OnDestroy() {
    m_scheduler.DisarmAll();
    m_frontEnd.tray.RemoveTrayIcon();
}

}  // namespace harukopier::app
