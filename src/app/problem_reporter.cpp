/*
 * Turns the outcome of each pass of runs into log lines, at most one tray notice and at most one
 * box of time faults. Take is the entry: it first drops memories that the outcome has made stale,
 * then weighs the runs against what was told before, then the faults. A count of open modals
 * decides whether faults are shown or queued, and each path that lowers the count afterwards tries
 * the queue. Boxes run a nested event loop, so Take can be entered again while ShowFaults or Ask
 * is still on the stack.
 */
#include "app/problem_reporter.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "app/report_texts.h"
#include "platform/path_text.h"

namespace harukopier::app {

namespace {

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Both faults are about the same stored time of the same course.
bool SameTime(const schedule::TimeFault& a, const schedule::TimeFault& b) {
    return a.course == b.course && a.which == b.which;
}

}  // namespace

ProblemReporter::ProblemReporter(MessageBoxes& boxes, TrayIcon& tray, backup::RunLog& log,
                                 const platform::Clock& clock, std::string caption)
    : m_boxes(boxes),
      m_tray(tray),
      m_log(log),
      m_clock(clock),
      m_caption(std::move(caption)),
      m_logFile(platform::Utf8FromPath(log.file())) {}

// Gives the memory slot itself, so callers can set or reset it; fault.course must not be null.
std::optional<settings::StoredTimeFields>& ProblemReporter::Told(const schedule::TimeFault& fault) {
    return m_told[*fault.course][static_cast<std::size_t>(fault.which)];
}

// Other field values for the same stored time do not match, so a changed but still unconvertible
// time is reported again.
bool ProblemReporter::AlreadyTold(const schedule::TimeFault& fault) const {
    const auto& told = m_told[*fault.course][static_cast<std::size_t>(fault.which)];
    if (told && *told == fault.fields) {
        return true;
    }
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const schedule::TimeFault& waiting) {
        return SameTime(waiting, fault) && waiting.fields == fault.fields;
    });
}

void ProblemReporter::Forget(const schedule::Outcome& outcome) {
    for (const settings::Course& course : settings::kCourses) {
        for (const auto which : {schedule::StoredTime::IntervalReference, schedule::StoredTime::DayReference,
                                 schedule::StoredTime::RecordedSource}) {
            if (!outcome.Converted(course, which)) {
                continue;
            }
            // The empty fields do no harm: Told and SameTime look only at the course and the kind
            // of time.
            const schedule::TimeFault key{&course, which, {}};
            Told(key).reset();
            std::erase_if(m_waiting,
                          [&](const schedule::TimeFault& waiting) { return SameTime(waiting, key); });
        }
    }
}

void ProblemReporter::Take(const schedule::Outcome& outcome, Pass pass) {
    // Must precede the AlreadyTold checks below, or a time that converted in between would still
    // count as told.
    Forget(outcome);
    for (const platform::OsError& error : outcome.failedWrites) {
        m_log.Line("設定ファイルに書き込めませんでした: " + error.Describe());
    }
    if (m_silent) {
        return;
    }
    PassNews news;
    for (const schedule::RunRecord& run : outcome.runs) {
        NoteRun(run, pass, news);
    }
    // Without news the collected lines are dropped and m_failureTold keeps its old time.
    // Refreshing it on silent passes would keep a course that fails every ten minutes from ever
    // reaching the hour.
    if (pass == Pass::BackupNow || news.news) {
        // Every failure the notice names counts as told now.
        for (const auto& [course, told] : news.failures) {
            m_failureTold[*course] = told;
        }
        m_tray.ShowNotice(pass == Pass::BackupNow ? BackupNowNotice(news.lines, m_logFile)
                                                  : PassNotice(news.lines, m_logFile));
    }

    std::vector<schedule::TimeFault> fresh;
    for (const schedule::TimeFault& fault : outcome.faults) {
        if (!AlreadyTold(fault)) {
            fresh.push_back(fault);
        }
    }
    if (fresh.empty()) {
        return;
    }
    if (m_openModals > 0) {
        m_waiting.insert(m_waiting.end(), fresh.begin(), fresh.end());
        return;
    }
    ShowFaults(fresh);
}

void ProblemReporter::ShowFaults(const std::vector<schedule::TimeFault>& faults) {
    std::string text;
    for (const schedule::TimeFault& fault : faults) {
        // Remembered before the box opens: ticks handled inside it find it told.
        Told(fault) = fault.fields;
        const std::string line = TimeFaultText(fault);
        m_log.Line(OneLine(line));
        if (!text.empty()) {
            text += "\n\n";
        }
        text += line;
    }
    ++m_openModals;
    m_boxes.ShowMessageBox({m_caption, std::move(text), BoxButtons::Ok, BoxIcon::Stop});
    --m_openModals;
    ShowWaiting();
}

void ProblemReporter::ShowWaiting() {
    if (m_openModals > 0 || m_waiting.empty()) {
        return;
    }
    // The queue is emptied before the box opens, because ticks handled inside it may add new
    // faults; ShowFaults then calls back here until none are left.
    std::vector<schedule::TimeFault> waiting = std::move(m_waiting);
    m_waiting.clear();
    ShowFaults(waiting);
}

BoxAnswer ProblemReporter::Ask(std::string text, BoxButtons buttons) {
    ++m_openModals;
    const BoxAnswer answer = m_boxes.ShowMessageBox({m_caption, std::move(text), buttons, BoxIcon::Warning});
    --m_openModals;
    // Waiting faults are shown before the answer is returned, so the caller acts on it only after
    // that box has closed.
    ShowWaiting();
    return answer;
}

void ProblemReporter::MenuClosed() {
    --m_openModals;
    ShowWaiting();
}

void ProblemReporter::BoxClosed() {
    --m_openModals;
    ShowWaiting();
}

void ProblemReporter::NoteRun(const schedule::RunRecord& run, Pass pass, PassNews& news) {
    const backup::RunReport& report = run.report;

    const std::string failure = RunFailureText(report);
    const bool failed = RunFailed(report);
    if (!failure.empty()) {
        const FailureTold now{report.result, report.sourceTimeNotRecorded, report.newestOverCapacity,
                              m_clock.Now()};
        const std::optional<FailureTold>& told = m_failureTold[*run.course];
        // A failure told at 10000 is not news at 13000 if unchanged, but is at 13600, when 3600
        // seconds have passed.
        news.news =
            news.news || !told || !told->SameAs(now) || now.at - told->at >= kRepeatFailureNoticeSeconds;
        news.failures.emplace_back(run.course, now);
    } else if (report.result == backup::RunResult::Completed ||
               report.result == backup::RunResult::Unchanged) {
        m_failureTold[*run.course].reset();  // a good run: the next failure is news again
    }
    std::string text = pass == Pass::BackupNow ? RunDoneText(report) : std::string();
    if (!failure.empty()) {
        text += text.empty() ? "" : "\n";
        text += failure;
    }
    if (!text.empty()) {
        news.lines.push_back(
            {run.course, std::move(text), failed, failed || !failure.empty(), report.failures});
    }

    // Leaves lowDiskTold as it was, so a run without a reading does not make the same low disk
    // news again.
    if (!report.freeSpace) {
        return;  // the warning is off, or the free space could not be read
    }
    bool& lowDiskTold = m_lowDiskTold[*run.course];
    const std::string lowDisk = LowDiskText(report);
    if (lowDisk.empty()) {
        lowDiskTold = false;
    } else if (!lowDiskTold || pass == Pass::BackupNow) {
        // Reads the flag before the next line sets it; back up now repeats a known low disk as a
        // line, not as news.
        news.news = news.news || !lowDiskTold;
        lowDiskTold = true;
        news.lines.push_back({run.course, lowDisk, false, true, 0});
    }
}

}  // namespace harukopier::app
