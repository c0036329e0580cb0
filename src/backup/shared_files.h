#pragma once
// Files shared between copies: a file that the course's newest complete copy
// holds at the same place with the same size, last-write time and attributes
// gets a hard link to that copy's file instead of a new copy. Where no link can
// be made (no hard links on that file system, the link-count limit, anything)
// the caller copies the file as before.

#include <string_view>

#include "backup/run_tally.h"
#include "platform/file_ops.h"

namespace harukopier::backup {

// Whether `earlier` (a file of the newest copy; empty: none) is a regular file
// with the size, last-write time and attributes of the source file `source`.
bool SameAsEarlier(const platform::FileFacts& source, std::string_view earlier);

// Links `target` to `earlier` when it matches the source file `source`, and
// tallies it. False when the file is to be copied instead: no earlier file,
// a changed one, or a link that could not be made (not a failure).
bool LinkIfUnchanged(std::string_view source, std::string_view earlier, std::string_view target,
                     platform::SourceLinks links, RunTally& tally);

}  // namespace harukopier::backup
