#pragma once
// The history of a course in its destination folder: its copy folders, of which
// at most the count limit are kept, and the ".partial" and ".removing" folders
// that interrupted runs left behind. Only folders whose whole name is the
// course's own pattern are ever touched.

#include <string>
#include <string_view>
#include <vector>

#include "backup/course_state.h"
#include "backup/run_tally.h"
#include "platform/calendar.h"
#include "platform/open_folder.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

// Removes the oldest copy folders of the course (letter `letter`) in
// `destination`, in the history's order (CopyFoldersOldestFirst), so that at
// most the count limit (`page3_kaisu_com`) remain, `newest` (the copy just
// made) included and never removed. A limit below 1 removes nothing. A copy
// leaves by a rename to "<name>.removing", then that folder is deleted.
void PruneHistory(const settings::ProfileStore& store, std::string_view section, std::string_view destination,
                  char letter, std::string_view newest, const CourseState& state, RunTally& tally);

// Takes one copy folder out of the history: a rename to "<name>.removing",
// then deletion. False when it could not be renamed (it then stays whole).
bool RemoveCopyFolder(std::string_view destination, std::string_view name, RunTally& tally);

// The history of the course in `destination`: the names of its complete copy
// folders, oldest first, in the order the course made them. That order is the
// course's own record (`state`), not the names: a copy named by a clock that
// ran ahead (a dual-boot machine, the repeated hour at the end of daylight
// saving) is no newer for it. A copy the record does not know (made by hand,
// by an older version, or before the record was lost) is placed by its name:
// before the first recorded copy whose name comes after its own. Only real
// folders (not links) with the whole copy folder name count, never a
// ".partial" or ".removing" one.
std::vector<std::string> CopyFoldersOldestFirst(std::string_view destination, char letter,
                                                const CourseState& state, RunTally& tally);

// The newest copy folder of that history; empty when there is none.
std::string NewestCopyFolder(std::string_view destination, char letter, const CourseState& state,
                             RunTally& tally);

// A new copy's ".partial" folder, made in `destination` and open.
struct FreshCopyFolder {
    std::string name;  // the copy folder name it will get when finished
    platform::OpenFolder partial;
};

// Makes the ".partial" folder of a new copy: named for `moment`, or for the
// first later second whose copy folder name is free. A name is taken by a
// finished or partial copy folder of that name (the clock was set back, the
// autumn hour repeats, two runs fell in one second): a run never writes into
// or renames over an existing copy folder.
platform::Result<FreshCopyFolder> MakeFreshCopyFolder(const platform::OpenFolder& destination, char letter,
                                                      platform::TimeValue moment);

// Removes the course's leftover "<copy folder>.partial" and
// "<copy folder>.removing" folders.
void RemoveLeftovers(std::string_view destination, char letter, RunTally& tally);

}  // namespace harukopier::backup
