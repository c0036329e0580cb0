/*
 * Turns messages and OS errors into time-stamped lines at the end of a log file. Both Failure
 * overloads build their text with FailureText and go through the virtual Line, so an override
 * receives failures too. Line calls RollIfFull before it appends, and errors end up in
 * m_lastWriteError instead of being returned.
 */
#include "backup/run_log.h"

#include <chrono>
#include <string>
#include <utility>

#include "platform/calendar.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup {

namespace {

std::string LocalStamp() {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return platform::FormatLocal(static_cast<platform::TimeValue>(now), "%Y-%m-%d %H:%M:%S");
}

}  // namespace

RunLog::RunLog(std::filesystem::path file, std::uintmax_t rollAtBytes)
    : m_file(std::move(file)), m_rollAt(rollAtBytes) {}

std::filesystem::path RunLog::rolledOverFile() const {
    std::filesystem::path older = m_file;
    // Appended to the whole name, extension included: "run.log" gives "run.log.1".
    older += ".1";
    return older;
}

void RunLog::RollIfFull(std::uintmax_t incoming) {
    const std::string path = platform::Utf8FromPath(m_file);
    const auto size = platform::SizeOfFile(path);
    // An empty file is not rolled, so a line longer than the limit is still written. With m_rollAt
    // 100 and 90 bytes present, 10 more fit and 11 roll.
    if (!size || size.value() == 0 || size.value() + incoming <= m_rollAt) {
        return;
    }
    const std::string older = platform::Utf8FromPath(rolledOverFile());
    // The previous roll-over is given up for the current one; a failure here
    // shows in the rename below.
    (void)platform::RemoveFile(older);
    if (auto renamed = platform::RenameEntry(path, older); !renamed) {
        m_lastWriteError = renamed.error();
    }
}

void RunLog::Line(std::string_view text) {
    std::string line = LocalStamp();
    line += ' ';
    line += text;
    line += '\n';
    // Cleared before the roll, because a failed rename is recorded there and the append that
    // follows must not erase it.
    m_lastWriteError.reset();
    RollIfFull(line.size());
    if (auto written = platform::AppendToFile(platform::Utf8FromPath(m_file), line); !written) {
        m_lastWriteError = written.error();
    }
}

void RunLog::Failure(const platform::OsError& error) {
    Line(FailureText(error));
}

void RunLog::Failure(std::string_view course, const platform::OsError& error) {
    std::string text(course);
    text += ": ";
    text += FailureText(error);
    Line(text);
}

std::string RunLog::FailureText(const platform::OsError& error) {
    std::string text = error.operation.empty() ? std::string("操作") : error.operation;
    text += "に失敗しました";
    if (!error.path.empty()) {
        text += ": ";
        text += error.path;
    }
    text += ": ";
    text += error.reason.empty() ? std::string("理由は不明です") : error.reason;
    // Errors the program raises itself carry code 0, so no number is shown.
    if (error.code != 0) {
        text += " (" + std::to_string(error.code) + ")";
    }
    return text;
}

}  // namespace harukopier::backup
