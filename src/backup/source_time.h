#pragma once
// The source time of a course, and the unchanged test of its scheduled runs.
//
// A run takes the clock T0 (whole seconds) as it begins to read the source and
// records R = the newest last-write time of the source entries it saw that is
// older than T0, plus one second; T0 when it saw none. So R <= T0, and an entry
// written at any moment during or after the run is dated R or later.
//
// An entry has two dates, its last write and its last change (st_ctime,
// ChangeTime): a file replaced by an older version, or whose rights changed,
// shows the change in the second. The source counts as changed since R when
// either date of an entry in scope lies from R up to the clock now (a date
// after now is no change until its time has come), when the clock stands before R (it
// was set back), or when a file that the last run could not read can now be
// read. The caller also counts it changed when the source or destination is
// not the one R was taken from, or the destination holds no copy of the course.
//   Folder source: the folder itself and every file, folder and link under it
//   (links are not followed), except what the scope leaves out.
//   File list: the folder of the first listed file and every listed entry.
// The program's own files and the own time of their folders never count, nor
// the own time of the destination folder (each run changes it).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backup/course_state.h"
#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "platform/calendar.h"
#include "platform/result.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

struct ChangeTest {
    platform::TimeValue since = 0;  // the recorded time R
    platform::TimeValue now = 0;
    OwnFiles own;
    std::vector<std::string> unreadable;  // what the last run could not read
    EventPump* pump = nullptr;            // handed one waiting event per entry met
};

// Walks the source until the first change; true when one is found.
bool SourceChanged(const SourcePlan& plan, std::string_view destination, const ChangeTest& test);

// What the recorded time belongs to, in a few characters: the source kind,
// the source value and the destination folder.
std::string SourceDigest(const SourcePlan& plan, std::string_view source, std::string_view destination);

// The entries that the last run could not read: from the course's state, or
// from the settings key that earlier versions kept them in.
std::vector<std::string> StoredUnreadable(const CourseState& state, const settings::ProfileStore& store,
                                          std::string_view section);

// Records the run: first the course's state file (`state` with the entries the
// run could not read), then in one write of the settings file the recorded
// time (see above) and the digest it belongs to. When the state file cannot be
// written, nothing is recorded: the unreadable entries must be tried again.
platform::Status RecordSourceState(settings::ProfileStore& store, std::string_view section,
                                   const RunTally& tally, std::string_view digest,
                                   const std::filesystem::path& stateFile, CourseState& state);

}  // namespace harukopier::backup
