#pragma once
// Removes a copy folder with everything in it, depth first. Used only on the
// course's own copy folders, where it may change what it is about to delete:
// a read-only entry is made writable and deleted. Links inside are removed as
// links; what they point at is never touched. A folder that cannot be emptied
// stays; every failure is counted and logged.

#include <string_view>

#include "backup/run_tally.h"

namespace harukopier::backup {

// True when the folder is gone afterwards.
bool RemoveTree(std::string_view folder, RunTally& tally);

}  // namespace harukopier::backup
