#include "app/problem_reporter.h"

#include <algorithm>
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
                                 std::string caption)
    : m_boxes(boxes),
      m_tray(tray),
      m_log(log),
      m_caption(std::move(caption)),
      m_logFileName(platform::Utf8FromPath(log.file().filename())) {}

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

void ProblemReporter::Take(const schedule::Outcome& outcome) {
    Forget(outcome);
    std::vector<schedule::TimeFault> fresh;
    for (const schedule::TimeFault& fault : outcome.faults) {
        if (!AlreadyTold(fault)) {
            fresh.push_back(fault);
        }
    }
    for (const schedule::RunRecord& run : outcome.runs) {
        Notify(run);
    }
    for (const platform::OsError& error : outcome.failedWrites) {
        m_log.Line("設定ファイルに書き込めませんでした: " + error.Describe());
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

void ProblemReporter::Notify(const schedule::RunRecord& run) {
    NotifyFailures(run);
    const auto& free = run.report.freeSpace;
    bool& told = m_lowDiskTold[static_cast<std::size_t>(run.course->index - 1)];
    if (!free) {
        return;
    }
    if (std::optional<Notice> notice = LowDiskNotice(run)) {
        if (!told) {
            told = true;
            m_tray.ShowNotice(*notice);
        }
    } else {
        told = false;
    }
}

void ProblemReporter::NotifyFailures(const schedule::RunRecord& run) {
    auto& last = m_lastNotice[static_cast<std::size_t>(run.course->index - 1)];
    const backup::RunResult result = run.report.result;
    std::optional<Notice> notice = RunFailureNotice(run, m_logFileName);
    if (!notice) {
        if (result == backup::RunResult::Completed || result == backup::RunResult::Unchanged) {
            last.reset();  // a good run: the next failure is news again
        }
        return;
    }
    const NoticeKind kind{result, run.report.sourceTimeNotRecorded, run.report.newestOverCapacity};
    if (last == kind) {
        return;
    }
    last = kind;
    m_tray.ShowNotice(*notice);
}

}  // namespace harukopier::app
