#pragma once
// What one run did so far: files copied (and of them linked), failed operations (each logged with
// the course), whether the destination failed, the newest last-write time seen
// in the source before the run began to read it, and the source entries that
// could not be read.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/run_log.h"
#include "platform/calendar.h"
#include "platform/result.h"

namespace harukopier::backup {

class RunTally {
public:
    RunTally(RunLog& log, std::string_view course) : m_log(log), m_course(course) {}

    void Copied() { ++m_filesCopied; }
    // A file of the copy that is a hard link to the same file of the newest
    // earlier copy: counted among the files copied, and on its own.
    void Linked() {
        ++m_filesCopied;
        ++m_filesLinked;
    }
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
    // `moment`: the clock, in whole seconds, as the run begins to read the source.
    // An entry dated then or later may have been written while the run read it
    // (or is dated in the future): it is left to the next unchanged test.
    void StartReading(platform::TimeValue moment) { m_readingStarted = moment; }
    void Observe(platform::TimeValue lastWrite) {
        if (m_readingStarted && lastWrite >= *m_readingStarted) {
            return;
        }
        m_newest = m_newest ? std::max(*m_newest, lastWrite) : lastWrite;
    }
    void Unreadable(std::string path) { m_unreadable.push_back(std::move(path)); }

    int filesCopied() const { return m_filesCopied; }
    int filesLinked() const { return m_filesLinked; }
    int failures() const { return m_failures; }
    bool destinationFailed() const { return m_destinationFailed; }
    const std::optional<platform::TimeValue>& newest() const { return m_newest; }
    const std::optional<platform::TimeValue>& readingStarted() const { return m_readingStarted; }
    const std::vector<std::string>& unreadable() const { return m_unreadable; }
    RunLog& log() const { return m_log; }
    const std::string& course() const { return m_course; }

private:
    RunLog& m_log;
    std::string m_course;
    int m_filesCopied = 0;
    int m_filesLinked = 0;
    int m_failures = 0;
    bool m_destinationFailed = false;
    std::optional<platform::TimeValue> m_newest;
    std::optional<platform::TimeValue> m_readingStarted;
    std::vector<std::string> m_unreadable;
};

}  // namespace harukopier::backup
