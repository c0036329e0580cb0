#pragma once
// One backup run of one course.
//
// The run reads what it needs from the settings file at the moment of the call,
// skips a scheduled run whose source is unchanged since the recorded source
// time, refuses a second run of a course already running further up the call
// stack, copies into "<copy folder>.partial", renames it to the copy folder
// "Kobex" + letter + YYYYMMDDHHMMSS, only then removes the oldest copies beyond
// the count and capacity limits, and records the source time. Files that the
// newest copy holds unchanged are hard-linked to it where the destination
// allows; a copy that would not fit in the destination's free space is not
// started. Failures are logged, counted
// and reported. A failure of the destination (full, gone, read-only), or a
// copy of which nothing at all could be made, leaves the copy incomplete: it
// never gets its final name, nothing is removed and no time is recorded.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/run_context.h"
#include "backup/run_log.h"
#include "platform/clock.h"
#include "settings/course.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

enum class RunResult {
    Unchanged,              // force flag 1 and the source has not changed: nothing done
    AlreadyRunning,         // the course is running further up the call stack: refused
    Completed,              // copy folder made, everything copied
    CompletedWithFailures,  // copy folder made, some entries failed (logged)
    RecordedTimeInvalid,    // the stored source time cannot be converted: nothing done
    DestinationInvalid,     // empty or relative destination: nothing done (logged)
    SourceUnavailable,      // source missing or empty: nothing removed, time not recorded
    CopyFolderFailed,       // the copy folder could not be made: nothing removed, time not recorded
    CopyIncomplete,  // the destination failed during the copy: no final name, nothing removed, time not
                     // recorded
    NotEnoughSpace,  // the copy would not fit in the destination's free space: nothing kept or removed,
                     // time not recorded
    SourceLost,      // the source vanished or was replaced during the copy (a drive pulled, a share dropped):
                     // no final name, nothing removed, time not recorded
    Stopped,         // the program is ending: the copy stopped at an entry, nothing kept, removed or recorded
};

struct RunReport {
    RunResult result = RunResult::Unchanged;
    std::string copyFolder;         // full UTF-8 path of the copy folder, when one was made
    int filesCopied = 0;            // files and links copied
    int filesShared = 0;            // of filesCopied: hard links to the newest copy's unchanged files
    std::uint64_t bytesCopied = 0;  // bytes of the files copied or shared
    int failures = 0;               // failed operations, each logged (those below included)
    // Entries that the destination cannot hold (a name it refuses, a file too
    // large for it, a name that differs from another only in case): left out, logged.
    int refusedEntries = 0;
    // Source entries that could not be read, of which the copy holds the
    // version of the newest earlier copy instead (logged).
    int earlierVersionsKept = 0;
    // Sockets, named pipes and devices met in the source: not files to back up, left out.
    int notFilesSkipped = 0;
    // The settings file took no source time (one of the failures).
    bool sourceTimeNotRecorded = false;
    // How long putting the copy on the disk took (before it got its name).
    std::chrono::milliseconds flushTime{0};
    std::uint64_t bytesNeeded = 0;  // NotEnoughSpace: what the copy would have taken
    std::uint64_t bytesFree = 0;    // NotEnoughSpace: what the destination had free
    // The destination's free space after the run (or as the run found it), when
    // the disk warning is on and it could be read.
    std::optional<std::uint64_t> freeSpace;
    // The newest copy alone takes more than the course's capacity limit.
    bool newestOverCapacity = false;
};

class BackupEngine {
public:
    // `clock` dates the runs: what counts as a change of the source since the last run.
    BackupEngine(settings::ProfileStore& store, RunLog& log, const platform::Clock& clock)
        : m_store(store), m_log(log), m_clock(clock) {}

    // Backs up the course: its settings are read from its section, its copy
    // folders carry its letter, and its run marker (a course of the table) refuses
    // a second run further up the call stack.
    RunReport RunBackup(RunContext& context, const settings::Course& course);

private:
    settings::ProfileStore& m_store;
    RunLog& m_log;
    const platform::Clock& m_clock;
};

}  // namespace harukopier::backup
