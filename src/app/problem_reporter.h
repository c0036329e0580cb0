#pragma once
// Tells the user what went wrong, without repeating and without stacking boxes.
//
// - A stored time that cannot be converted is shown once in a box (stop icon);
//   again only after that course's keys have changed (converted in between, or
//   other values). While a box of the program (its own, the course dialog's, the
//   version box) or the popup menu is open, no box is opened on top: the report
//   waits and is shown when the last of them has closed.
// - A run with failures raises a tray notification, but not twice in a row with
//   the same result for the same course. A copy left incomplete by its
//   destination is also written to the run log.
// - A destination left with less than 1 GiB free raises one notice per course;
//   again only after its free space was above 1 GiB in between.
// - Everything reported is also written to the run log, as are failed writes.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "backup/run_log.h"
#include "schedule/outcome.h"

namespace harukopier::app {

class ProblemReporter final : public ModalBoxWatch {
public:
    ProblemReporter(MessageBoxes& boxes, TrayIcon& tray, backup::RunLog& log, std::string caption);

    void Take(const schedule::Outcome& outcome);

    // A box that the user's own action asks for; shown even over an open box.
    BoxAnswer Ask(std::string text, BoxButtons buttons);

    // The popup menu is open between these two calls.
    void MenuOpened() { ++m_openModals; }
    void MenuClosed();

    // A modal box or window that is not the reporter's own (the course dialog's
    // boxes, the version box) is open between these two calls.
    void BoxOpened() override { ++m_openModals; }
    void BoxClosed() override;

    const std::string& caption() const { return m_caption; }

private:
    using FaultMemory = std::array<std::optional<settings::StoredTimeFields>, 7 * 3>;
    static std::size_t Slot(const schedule::TimeFault& fault);
    bool AlreadyTold(const schedule::TimeFault& fault) const;
    void Forget(const schedule::Outcome& outcome);
    void ShowFaults(const std::vector<schedule::TimeFault>& faults);
    void ShowWaiting();
    void Notify(const schedule::RunRecord& run);
    void NotifyFailures(const schedule::RunRecord& run);

    MessageBoxes& m_boxes;
    TrayIcon& m_tray;
    backup::RunLog& m_log;
    std::string m_caption;
    std::string m_logFileName;
    int m_openModals = 0;
    FaultMemory m_told{};                        // fields last shown, per course and time group
    std::vector<schedule::TimeFault> m_waiting;  // found while a box or the menu was open
    // What the latest notice of each course told: the same again is not news.
    struct NoticeKind {
        backup::RunResult result;
        bool sourceTimeNotRecorded;
        bool newestOverCapacity;
        bool operator==(const NoticeKind&) const = default;
    };
    std::array<std::optional<NoticeKind>, 7> m_lastNotice{};
    // A low-disk notice was raised and the free space has not been above 1 GiB since.
    std::array<bool, 7> m_lowDiskTold{};
};

}  // namespace harukopier::app
