#pragma once
// Tells the user what went wrong, without repeating and without stacking boxes.
//
// - A stored time that cannot be converted is shown once in a box (stop icon);
//   again only after that course's keys have changed (converted in between, or
//   other values). While a box of the program (its own, the course dialog's, the
//   version box) or the popup menu is open, no box is opened on top: the report
//   waits and is shown when the last of them has closed.
// - A pass of runs (the runs of one tick, of the start-up, of back up now)
//   raises at most one tray notice, which names every course that failed in it
//   and every destination left with less than 1 GiB free, and says where the run
//   log is (a click opens it). A failure is news when the course last succeeded,
//   failed otherwise, or was last told of it an hour ago or more; a low disk is
//   news once until the free space was above 1 GiB in between. A pass without
//   news raises no notice: the tray tip shows the failing courses meanwhile.
// - Back up now always ends with one notice that sums up every run, success included.
// - Everything reported is also written to the run log, as are failed writes.
// - Once the program ends, nothing more is shown.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/front_end.h"
#include "app/report_texts.h"
#include "backup/run_log.h"
#include "platform/clock.h"
#include "schedule/outcome.h"

namespace harukopier::app {

// Whose runs a pass holds: scheduled ones (ticks, start-up) tell only what went
// wrong; back up now, which the user asked for, tells everything it did.
enum class Pass { Scheduled, BackupNow };

// A failure that keeps coming back is told again after this long.
inline constexpr platform::TimeValue kRepeatFailureNoticeSeconds = 60 * 60;

class ProblemReporter final : public ModalBoxWatch {
public:
    ProblemReporter(MessageBoxes& boxes, TrayIcon& tray, backup::RunLog& log, const platform::Clock& clock,
                    std::string caption);

    void Take(const schedule::Outcome& outcome, Pass pass = Pass::Scheduled);

    // A box that the user's own action asks for; shown even over an open box.
    BoxAnswer Ask(std::string text, BoxButtons buttons);

    // The program ends: no box or notice is shown any more (failed writes are
    // still logged).
    void Silence() { m_silent = true; }

    // The popup menu is open between these two calls.
    void MenuOpened() { ++m_openModals; }
    void MenuClosed();

    // A modal box or window that is not the reporter's own (the course dialog's
    // boxes, the version box) is open between these two calls.
    void BoxOpened() override { ++m_openModals; }
    void BoxClosed() override;

    const std::string& caption() const { return m_caption; }

private:
    // Per course, per stored time (interval, day, recorded source).
    using FaultMemory = settings::PerCourse<std::array<std::optional<settings::StoredTimeFields>, 3>>;
    // What the latest notice of a course's failure told, and when.
    struct FailureTold {
        backup::RunResult result;
        bool sourceTimeNotRecorded;
        bool newestOverCapacity;
        platform::TimeValue at;
        bool SameAs(const FailureTold& other) const {
            return result == other.result && sourceTimeNotRecorded == other.sourceTimeNotRecorded &&
                   newestOverCapacity == other.newestOverCapacity;
        }
    };
    // What the runs of a pass have to tell.
    struct PassNews {
        std::vector<CourseLine> lines;
        std::vector<std::pair<const settings::Course*, FailureTold>> failures;
        bool news = false;  // something the user has not heard yet
    };

    std::optional<settings::StoredTimeFields>& Told(const schedule::TimeFault& fault);
    bool AlreadyTold(const schedule::TimeFault& fault) const;
    void Forget(const schedule::Outcome& outcome);
    void ShowFaults(const std::vector<schedule::TimeFault>& faults);
    void ShowWaiting();
    // Adds the run's part of the pass's notice to `news`.
    void NoteRun(const schedule::RunRecord& run, Pass pass, PassNews& news);

    MessageBoxes& m_boxes;
    TrayIcon& m_tray;
    backup::RunLog& m_log;
    const platform::Clock& m_clock;
    std::string m_caption;
    std::string m_logFile;  // full path, as the notices name it
    int m_openModals = 0;
    bool m_silent = false;
    FaultMemory m_told{};                        // fields last shown, per course and time group
    std::vector<schedule::TimeFault> m_waiting;  // found while a box or the menu was open
    settings::PerCourse<std::optional<FailureTold>> m_failureTold;
    // A low-disk notice was raised and the free space has not been above 1 GiB since.
    settings::PerCourse<bool> m_lowDiskTold;
};

}  // namespace harukopier::app
