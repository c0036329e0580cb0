#pragma once
// What one run did so far: files copied, failed operations (each logged with
// the course), whether the destination failed, and the newest last-write time
// seen in the source.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "backup/run_log.h"
#include "platform/calendar.h"
#include "platform/result.h"

namespace harukopier::backup {

class RunTally {
public:
    RunTally(RunLog& log, std::string_view course) : m_log(log), m_course(course) {}

    void Copied() { ++m_filesCopied; }
    // A failure that costs the copy one entry (a source file that could not be
    // read, a link that the destination cannot hold).
    void Fail(const platform::OsError& error) {
        ++m_failures;
        m_log.Failure(m_course, error);
    }
    // A failure of the destination (full, gone, read-only, a write refused): the
    // copy cannot be complete.
    void FailAtDestination(const platform::OsError& error) {
        Fail(error);
        m_destinationFailed = true;
    }
    void Observe(platform::TimeValue lastWrite) {
        m_newest = m_newest ? std::max(*m_newest, lastWrite) : lastWrite;
    }

    int filesCopied() const { return m_filesCopied; }
    int failures() const { return m_failures; }
    bool destinationFailed() const { return m_destinationFailed; }
    const std::optional<platform::TimeValue>& newest() const { return m_newest; }
    RunLog& log() const { return m_log; }
    const std::string& course() const { return m_course; }

private:
    RunLog& m_log;
    std::string m_course;
    int m_filesCopied = 0;
    int m_failures = 0;
    bool m_destinationFailed = false;
    std::optional<platform::TimeValue> m_newest;
};

}  // namespace harukopier::backup
