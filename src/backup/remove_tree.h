#pragma once
// Removes a copy folder with everything in it, depth first. Used only on the
// course's own copy folders, where it may make a read-only folder writable
// before deleting it. Files are deleted as they are, never changed: a file may
// be shared with newer copies (hard links). Links inside are removed as
// links; what they point at is never touched. A folder that cannot be emptied
// stays; every failure is counted and logged.

#include <string_view>

#include "backup/run_tally.h"

namespace harukopier::backup {

// True when the folder is gone afterwards.
bool RemoveTree(std::string_view folder, RunTally& tally);

}  // namespace harukopier::backup
