#pragma once
// The copy of a file-list source: every listed file lands directly in the copy
// folder under its own name, in list order. A listed link is followed: the file
// it leads to is copied. No events are handed on meanwhile; a failure of the
// destination ends the copy.

#include <string>
#include <string_view>
#include <vector>

#include "backup/run_tally.h"

namespace harukopier::backup {

// `freshFolder`: the copy folder was empty before, so a target that exists
// already came from an earlier listed file of the same name, which the later
// one replaces (counted and logged, since the earlier file is then missing).
// `earlierCopy`: the course's newest complete copy (empty: none); a listed file
// that it holds unchanged under the same name is linked instead of copied.
void CopyFileList(const std::vector<std::string>& paths, std::string_view copyFolder, bool freshFolder,
                  RunTally& tally, std::string_view earlierCopy = {});

}  // namespace harukopier::backup
