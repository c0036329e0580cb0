#pragma once
// What one run did so far: files placed in the copy (copied, or linked to the
// newest copy) with their bytes, failed operations (each logged with the
// course), entries the destination refused, earlier versions kept for entries
// that could not be read, whether the destination failed, the newest change
// time seen in the source before the run began to read it, and the source
// entries that could not be read.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/run_log.h"
#include "platform/calendar.h"
#include "platform/file_ops.h"
#include "platform/result.h"

namespace harukopier::backup {

class RunTally {
public:
    RunTally(RunLog& log, std::string_view course) : m_log(log), m_course(course) {}

    // A file or link placed in the copy by a copy of its own.
    void Copied(std::uint64_t bytes = 0) {
        ++m_filesCopied;
        m_bytesCopied += bytes;
    }
    // A file of the copy that is a hard link to the same file of the newest
    // earlier copy: counted among the files copied, and on its own.
    void Linked(std::uint64_t bytes) {
        Copied(bytes);
        ++m_filesLinked;
        m_bytesLinked += bytes;
    }
    // A failure that costs the copy one entry (a source file that could not be
    // read, a link that the destination cannot hold).
    void Fail(const platform::OsError& error) {
        ++m_failures;
        m_log.Failure(m_course, error);
    }
    // An entry that the destination cannot hold: left out, and said so.
    void Refused(const platform::OsError& error, std::string_view why) {
        ++m_failures;
        ++m_refused;
        m_log.Line(m_course + ": " + RunLog::FailureText(error) + "。" + std::string(why));
    }
    // A file of the newest earlier copy placed in the copy for a source entry
    // that could not be read.
    void PlacedEarlier(std::uint64_t bytes, bool linked) {
        if (linked) {
            Linked(bytes);
        } else {
            Copied(bytes);
        }
        ++m_filesFromEarlier;
    }
    // An entry that could not be read, of which the copy holds the version of
    // the newest earlier copy (`files` files of it, for a folder).
    void KeptEarlier(std::string_view path, int files = 1) {
        ++m_earlierKept;
        m_log.Line(m_course + ": " + std::string(path) + " は読めなかったため、前回のコピーにある版" +
                   (files == 1 ? std::string() : "（ファイル " + std::to_string(files) + " 件）") +
                   "をこのコピーに残しました");
    }
    // A failure of the destination (full, gone, read-only, a write refused): the
    // copy cannot be complete.
    void FailAtDestination(const platform::OsError& error) {
        Fail(error);
        m_destinationFailed = true;
    }
    // A socket, named pipe or device met in the source: no file to back up,
    // left out without a failure (the run's log line says how many).
    void NotAFileToBackUp() { ++m_notFiles; }
    // `moment`: the clock, in whole seconds, as the run begins to read the source.
    // An entry changed then or later may have been written while the run read it
    // (or is dated in the future): it is left to the next unchanged test.
    void StartReading(platform::TimeValue moment) { m_readingStarted = moment; }
    void Observe(platform::TimeValue changed) {
        if (m_readingStarted && changed >= *m_readingStarted) {
            return;
        }
        m_newest = m_newest ? std::max(*m_newest, changed) : changed;
    }
    // An entry's last write and its last change, each on its own (the change
    // time may come from another clock, a file server's, and lie ahead).
    void Observe(const platform::FileFacts& facts) {
        Observe(facts.lastWrite);
        Observe(facts.lastChange);
    }
    void Unreadable(std::string path) { m_unreadable.push_back(std::move(path)); }

    int filesCopied() const { return m_filesCopied; }
    int filesLinked() const { return m_filesLinked; }
    // Files placed from the source itself (not kept from the earlier copy).
    int filesFromSource() const { return m_filesCopied - m_filesFromEarlier; }
    std::uint64_t bytesCopied() const { return m_bytesCopied; }
    std::uint64_t bytesLinked() const { return m_bytesLinked; }
    int failures() const { return m_failures; }
    int refused() const { return m_refused; }
    int earlierKept() const { return m_earlierKept; }
    int notFiles() const { return m_notFiles; }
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
    int m_filesFromEarlier = 0;
    std::uint64_t m_bytesCopied = 0;
    std::uint64_t m_bytesLinked = 0;
    int m_failures = 0;
    int m_refused = 0;
    int m_earlierKept = 0;
    int m_notFiles = 0;
    bool m_destinationFailed = false;
    std::optional<platform::TimeValue> m_newest;
    std::optional<platform::TimeValue> m_readingStarted;
    std::vector<std::string> m_unreadable;
};

}  // namespace harukopier::backup
