#pragma once
// The tray icon's tip, which tells at a glance how the backups stand: the
// courses whose latest run failed ("Harukopier — A, C コースが失敗しています"),
// and during a run the course and how far it has got. It hears the running
// copies as their progress listener and changes the tip at most about once a
// second while a copy runs, at once when a run begins or ends.

#include <cstdint>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "backup/run_context.h"
#include "platform/clock.h"
#include "schedule/outcome.h"
#include "settings/course.h"

namespace harukopier::app {

class TrayTip final : public backup::RunProgress {
public:
    TrayTip(TrayIcon& tray, const platform::Clock& clock);

    // The tip as it stands now.
    std::string Text() const;

    // Notes which courses failed or succeeded in the runs of `outcome` (a run
    // that was refused as already running, or stopped, changes nothing).
    void Take(const schedule::Outcome& outcome);
    // The course no longer runs (switched off): it is not shown as failing.
    void Forget(const settings::Course& course);
    // The icon goes: the tip is not changed any more.
    void Silence() { m_silent = true; }

    void Progressed(char courseLetter, std::uint64_t files, std::uint64_t bytes) override;
    void Ended(char courseLetter) override;

private:
    struct Running {
        char letter;
        std::uint64_t files;
        std::uint64_t bytes;
    };

    void Show();

    TrayIcon& m_tray;
    const platform::Clock& m_clock;
    settings::PerCourse<bool> m_failing;
    std::vector<Running> m_running;  // in the order the runs began (runs nest)
    std::string m_shown;
    platform::TimeValue m_shownAt = 0;
    bool m_silent = false;
};

}  // namespace harukopier::app
