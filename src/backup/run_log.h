#pragma once
// The run log beside the settings file: one line per run and one per failed file
// operation (path and OS reason). The file rolls over to "<name>.1" at 1 MiB.
// A log that cannot be written never stops a backup: the write failure is kept
// for the caller to show, and the run goes on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace harukopier::backup {

class RunLog {
public:
    explicit RunLog(std::filesystem::path file, std::uintmax_t rollAtBytes = 1024 * 1024);
    virtual ~RunLog() = default;
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Appends one line, prefixed with the local date and time.
    virtual void Line(std::string_view text);
    void Failure(const platform::OsError& error);
    // A failed operation of a course's run:
    // "<course>: <operation>に失敗しました: <path>: <reason> (<code>)".
    void Failure(std::string_view course, const platform::OsError& error);
    // The text of a failed operation, without the course; the OS reason as the
    // OS gives it, and the code where there is one.
    static std::string FailureText(const platform::OsError& error);

    const std::filesystem::path& file() const { return m_file; }
    // Where the file goes when it rolls over.
    std::filesystem::path rolledOverFile() const;
    // Why the latest write of the log failed; empty after a successful write.
    const std::optional<platform::OsError>& lastWriteError() const { return m_lastWriteError; }

private:
    void RollIfFull(std::uintmax_t incoming);

    std::filesystem::path m_file;
    std::uintmax_t m_rollAt;
    std::optional<platform::OsError> m_lastWriteError;
};

}  // namespace harukopier::backup
