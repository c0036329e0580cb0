#pragma once
// One backup run of one course.

#include <string>
#include <string_view>

#include "backup/run_context.h"
#include "backup/run_log.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

enum class RunResult {
    Unchanged,            // force flag 1 and the source has not changed: nothing done
    AlreadyRunning,       // the course is running further up the call stack: refused
    Completed,            // copy folder made, everything copied
    CompletedWithFailures,// copy folder made, some entries failed (logged)
    RecordedTimeInvalid,  // the stored source time cannot be converted: nothing done
    DestinationInvalid,   // empty or relative destination: nothing done (logged)
    SourceUnavailable,    // source missing or empty: nothing removed, time not recorded
    CopyFolderFailed,     // the copy folder could not be created: nothing removed
};

struct RunReport {
    RunResult result = RunResult::Unchanged;
    std::string copyFolder;  // full UTF-8 path of the copy folder, when one was made
    int filesCopied = 0;
    int failures = 0;
};

class BackupEngine {
public:
    BackupEngine(settings::ProfileStore& store, RunLog& log) : m_store(store), m_log(log) {}

    // Backs up the course of `section` ("KobexProf A" .. "KobexProf G").
    RunReport RunBackup(RunContext& context, std::string section);

private:
    settings::ProfileStore& m_store;
    RunLog& m_log;
};

}  // namespace harukopier::backup
