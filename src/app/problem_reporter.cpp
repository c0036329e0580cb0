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

}  // namespace

ProblemReporter::ProblemReporter(MessageBoxes& boxes, TrayIcon& tray, backup::RunLog& log,
                                 const platform::Clock& clock, std::string caption)
    : m_boxes(boxes),
      m_tray(tray),
      m_log(log),
      m_clock(clock),
      m_caption(std::move(caption)),
      m_logFile(platform::Utf8FromPath(log.file())) {}

std::size_t ProblemReporter::Slot(const schedule::TimeFault& fault) {
    const auto course = static_cast<std::size_t>(fault.course->index - 1);
    return course * 3 + static_cast<std::size_t>(fault.which);
}

bool ProblemReporter::AlreadyTold(const schedule::TimeFault& fault) const {
    const auto& told = m_told[Slot(fault)];
    if (told && *told == fault.fields) {
        return true;
    }
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const schedule::TimeFault& waiting) {
        return Slot(waiting) == Slot(fault) && waiting.fields == fault.fields;
    });
}

void ProblemReporter::Forget(const schedule::Outcome& outcome) {
    for (const settings::Course& course : settings::kCourses) {
        for (const auto which : {schedule::StoredTime::IntervalReference, schedule::StoredTime::DayReference,
                                 schedule::StoredTime::RecordedSource}) {
            if (!outcome.Converted(course, which)) {
                continue;
            }
            const schedule::TimeFault key{&course, which, {}};
            m_told[Slot(key)].reset();
            std::erase_if(m_waiting,
                          [&](const schedule::TimeFault& waiting) { return Slot(waiting) == Slot(key); });
        }
    }
}

void ProblemReporter::Take(const schedule::Outcome& outcome, Pass pass) {
    Forget(outcome);
    for (const platform::OsError& error : outcome.failedWrites) {
        m_log.Line("設定ファイルに書き込めませんでした: " + error.Describe());
    }
    if (m_silent) {
        return;
    }
    std::vector<CourseLine> lines;
    bool news = false;
    for (const schedule::RunRecord& run : outcome.runs) {
        news = NoteRun(run, pass, lines) || news;
    }
    if (pass == Pass::BackupNow || news) {
        const platform::TimeValue now = m_clock.Now();
        for (const schedule::RunRecord& run : outcome.runs) {
            // Every failure the notice names counts as told now.
            if (!RunFailureText(run.report).empty()) {
                m_failureTold[static_cast<std::size_t>(run.course->index - 1)] = FailureTold{
                    run.report.result, run.report.sourceTimeNotRecorded, run.report.newestOverCapacity, now};
            }
        }
        m_tray.ShowNotice(pass == Pass::BackupNow ? BackupNowNotice(lines, m_logFile)
                                                  : PassNotice(lines, m_logFile));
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
        m_told[Slot(fault)] = fault.fields;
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
    std::vector<schedule::TimeFault> waiting = std::move(m_waiting);
    m_waiting.clear();
    ShowFaults(waiting);
}

BoxAnswer ProblemReporter::Ask(std::string text, BoxButtons buttons) {
    ++m_openModals;
    const BoxAnswer answer = m_boxes.ShowMessageBox({m_caption, std::move(text), buttons, BoxIcon::Warning});
    --m_openModals;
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

bool ProblemReporter::NoteRun(const schedule::RunRecord& run, Pass pass, std::vector<CourseLine>& lines) {
    const backup::RunReport& report = run.report;
    const auto slot = static_cast<std::size_t>(run.course->index - 1);
    bool news = false;

    const std::string failure = RunFailureText(report);
    const bool failed = RunFailed(report);
    const std::optional<FailureTold>& told = m_failureTold[slot];
    if (!failure.empty()) {
        news = !told || told->result != report.result ||
               told->sourceTimeNotRecorded != report.sourceTimeNotRecorded ||
               told->newestOverCapacity != report.newestOverCapacity ||
               m_clock.Now() - told->at >= kRepeatFailureNoticeSeconds;
    } else if (!failed && report.result != backup::RunResult::AlreadyRunning &&
               report.result != backup::RunResult::Stopped) {
        m_failureTold[slot].reset();  // a good run: the next failure is news again
    }
    std::string text = pass == Pass::BackupNow ? RunDoneText(report) : std::string();
    if (!failure.empty()) {
        text += text.empty() ? "" : "\n";
        text += failure;
    }
    if (!text.empty()) {
        lines.push_back({run.course, std::move(text), failed, failed || !failure.empty(), report.failures});
    }

    if (!report.freeSpace) {
        return news;  // the warning is off, or the free space could not be read
    }
    bool& lowDiskTold = m_lowDiskTold[slot];
    const std::string lowDisk = LowDiskText(report);
    if (lowDisk.empty()) {
        lowDiskTold = false;
    } else if (!lowDiskTold || pass == Pass::BackupNow) {
        news = news || !lowDiskTold;
        lowDiskTold = true;
        lines.push_back({run.course, lowDisk, false, true, 0});
    }
    return news;
}

}  // namespace harukopier::app
