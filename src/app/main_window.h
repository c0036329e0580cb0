#pragma once
// MainWindow: the hidden main window's logic, without a window of its own. It owns
// the tick time, the run markers and the pending course, and handles start-up,
// timer ticks, the tray icon and every command of its popup menu. The front end
// turns real events into calls of these handlers.

#include <string>

#include "app/front_end.h"
#include "app/problem_reporter.h"
#include "app/tray_tip.h"
#include "backup/backup_run.h"
#include "backup/run_context.h"
#include "backup/run_log.h"
#include "platform/clock.h"
#include "schedule/scheduler.h"
#include "settings/course.h"
#include "settings/profile_store.h"

namespace harukopier::app {

struct MainWindowServices {
    settings::ProfileStore& store;
    backup::BackupEngine& engine;
    backup::RunLog& log;
    const platform::Clock& clock;
};

class MainWindow final : public MainWindowEvents {
public:
    // `appTitle` is the caption of every message box.
    MainWindow(MainWindowServices services, FrontEnd frontEnd, std::string appTitle);

    // Adds the tray icon, sets now, writes the force flag 1, backs up the
    // start-up courses A to G, arms the timers of every active course, writes the
    // force flag 1 again and clears the pending course. The front end starts its
    // event loop only after this returns.
    void Start();

    // Sets now to the current time and runs the tick of timer `id`.
    void OnTimer(schedule::TimerId id) override;
    // The context click opens the popup menu; the other clicks do nothing.
    void OnTrayClick(TrayClick click) override;
    void OnCommand(Command command) override;

    // Opens the settings dialog of the course with its timers stopped, and re-arms
    // them when it has closed. A course whose dialog is open already is brought to
    // the front instead.
    void OnCourseCommand(const settings::Course& course);
    // Backs up every active course, forced, in the order A to G, and ends with a
    // notice that sums up what it did.
    void OnBackupNow();
    // Asks "Harukopierを終了します。"; unless the answer is No, ends the program.
    void OnExit();
    // Ends the program now, whatever runs underneath (a backup, a dialog, the
    // start-up runs): every timer is stopped, the running copy is asked to stop
    // at its next entry, the tray icon is removed and the main loop ends. From
    // then on no run starts and every event is ignored.
    void EndProgram();
    void OnAbout();
    // The window goes: the tray icon is removed and every timer stopped.
    void OnDestroy();

    backup::RunContext& context() { return m_context; }  // now, runMarkers
    bool ending() const { return m_context.stopRequested; }
    int pendingCourse() const { return m_pendingCourse; }

private:
    void OpenCourseSettings(const settings::Course& course);
    void WriteForceFlag(int value);
    void Tell(const schedule::Outcome& outcome, Pass pass = Pass::Scheduled);

    MainWindowServices m_services;
    FrontEnd m_frontEnd;
    backup::RunContext m_context;
    int m_pendingCourse = 0;                 // course whose dialog the menu opened last, 1..7; 0 = none
    settings::PerCourse<bool> m_dialogOpen;  // per course: its settings dialog is open
    schedule::Scheduler m_scheduler;
    ProblemReporter m_reporter;
    TrayTip m_tip;
};

}  // namespace harukopier::app
