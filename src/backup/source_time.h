#pragma once
// The source time of a course, and the unchanged test of its scheduled runs.
//
// A run takes the clock T0 (whole seconds) as it begins to read the source and
// records R = the newest last-write time of the source entries it saw that is
// older than T0, plus one second; T0 when it saw none. So R <= T0, and an entry
// written at any moment during or after the run is dated R or later.
//
// The source counts as changed since R when an entry in scope is dated from R
// up to the clock now (an entry dated after now is no change until its time has
// come), when the clock stands before R (it was set back), or when a file that
// the last run could not read can now be read.
//   Folder source: the folder itself and every file, folder and link under it
//   (links are not followed), except what the scope leaves out.
//   File list: the folder of the first listed file and every listed entry.
// The program's own files and the own time of their folders never count, nor
// the own time of the destination folder (each run changes it).

#include <string>
#include <string_view>
#include <vector>

#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "backup/source_scope.h"
#include "platform/calendar.h"
#include "platform/result.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

// At most this many unreadable files are kept for a course.
inline constexpr std::size_t kMaxUnreadableKept = 256;

struct ChangeTest {
    platform::TimeValue since = 0;  // the recorded time R
    platform::TimeValue now = 0;
    OwnFiles own;
    std::string unreadable;     // the course's stored list of files the last run could not read
    EventPump* pump = nullptr;  // handed one waiting event per entry met
};

// Walks the source until the first change; true when one is found.
bool SourceChanged(const SourcePlan& plan, std::string_view destination, const ChangeTest& test);

// Remembers `path` as unreadable when it cannot be opened for reading now
// (after its copy failed): a failure on the destination side is not the source's.
void NoteIfUnreadable(std::string_view path, RunTally& tally);

// Writes the recorded time of the run (see above) and, when it differs from the
// stored one, the list of files that it could not read, as one batch.
platform::Status RecordSourceState(settings::ProfileStore& store, std::string_view section,
                                   const RunTally& tally);

}  // namespace harukopier::backup
