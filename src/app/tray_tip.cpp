/*
 * Composes the tray icon's tip from two pieces of state: a failing flag for each course and the
 * list of copies under way. Outcomes of runs change the flags and progress calls change the list.
 * Show then rebuilds the whole text from both and passes it to the icon only if it differs from
 * the last one set.
 */
#include "app/tray_tip.h"

#include <algorithm>
#include <cstddef>

#include "app/app_texts.h"
#include "backup/space.h"

namespace harukopier::app {

namespace {

using backup::RunResult;

// Unknown lets a run leave the course's flag as an earlier run set it.
enum class Standing { Failed, Succeeded, Unknown };

// Whether a run leaves its course failing: a run that backed up nothing, or not
// everything, fails; a run refused because the course was running already, or
// stopped because the program ends, says nothing about the course.
Standing StandingOf(const backup::RunReport& report) {
    switch (report.result) {
        case RunResult::Completed:
            return report.failures == 0 ? Standing::Succeeded : Standing::Failed;
        case RunResult::Unchanged:
            return Standing::Succeeded;
        case RunResult::AlreadyRunning:
        case RunResult::Stopped:
            return Standing::Unknown;
        case RunResult::CompletedWithFailures:
        case RunResult::RecordedTimeInvalid:
        case RunResult::DestinationInvalid:
        case RunResult::SourceUnavailable:
        case RunResult::CopyFolderFailed:
        case RunResult::CopyIncomplete:
        case RunResult::NotEnoughSpace:
        case RunResult::SourceLost:
            break;
    }
    return Standing::Failed;
}

}  // namespace

// Starting with the plain tip as the shown one means that a Show with nothing to report does not
// touch the icon.
TrayTip::TrayTip(TrayIcon& tray, const platform::Clock& clock)
    : m_tray(tray), m_clock(clock), m_shown(kTrayTip) {}

std::string TrayTip::Text() const {
    std::string text(kTrayTip);
    std::string failing;
    for (const settings::Course& course : settings::kCourses) {
        if (m_failing[course]) {
            failing += failing.empty() ? "" : ", ";
            failing += course.letter;
        }
    }
    if (!failing.empty()) {
        text += " — ";
        text += failing;
        text += kTipFailing;
    }
    for (const Running& run : m_running) {
        const settings::Course* course = settings::CourseByLetter(run.letter);
        text += "\n";
        // A letter outside the course table still gets a line, with the bare letter as its name.
        text += course != nullptr ? std::string(course->menuText) : std::string(1, run.letter);
        text += kTipCopying;
        text += std::to_string(run.files);
        text += kTipFiles;
        text += backup::SizeText(run.bytes);
    }
    return text;
}

void TrayTip::Show() {
    std::string text = Text();
    if (m_silent || text == m_shown) {
        return;
    }
    m_shown = std::move(text);
    // Moves only when the tip really changes, so Progressed measures its pause from the last
    // visible change.
    m_shownAt = m_clock.Now();
    m_tray.SetTip(m_shown);
}

// Runs are taken in order, so a course's last conclusive run decides. Faults come after them and
// override a success in the same outcome.
void TrayTip::Take(const schedule::Outcome& outcome) {
    for (const schedule::RunRecord& run : outcome.runs) {
        switch (StandingOf(run.report)) {
            case Standing::Failed:
                m_failing[*run.course] = true;
                break;
            case Standing::Succeeded:
                m_failing[*run.course] = false;
                break;
            case Standing::Unknown:
                break;
        }
    }
    // A stored time that cannot be converted stops the course's schedule.
    for (const schedule::TimeFault& fault : outcome.faults) {
        m_failing[*fault.course] = true;
    }
    Show();
}

void TrayTip::Forget(const settings::Course& course) {
    m_failing[course] = false;
    Show();
}

void TrayTip::Progressed(char courseLetter, std::uint64_t files, std::uint64_t bytes) {
    const auto running = std::find_if(m_running.begin(), m_running.end(),
                                      [&](const Running& run) { return run.letter == courseLetter; });
    if (running == m_running.end()) {
        m_running.push_back({courseLetter, files, bytes});
        Show();  // a run that begins shows at once
        return;
    }
    // The counts are kept even when the tip is not redrawn, so a Show for another reason has the
    // latest ones.
    running->files = files;
    running->bytes = bytes;
    // After a change at time 100, further calls at 100 only store their counts and the first at
    // 101 redraws. Testing for a difference also lets the tip go on after the clock is set back.
    if (m_clock.Now() != m_shownAt) {
        Show();
    }
}

void TrayTip::Ended(char courseLetter) {
    // Ended may come for a run that never reported progress, such as one refused in its checks;
    // then nothing is erased.
    std::erase_if(m_running, [&](const Running& run) { return run.letter == courseLetter; });
    Show();
}

}  // namespace harukopier::app
