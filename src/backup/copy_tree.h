#pragma once
// Copies everything that a folder contains, subfolders included, into an
// existing destination folder: depth first, each folder's entries in the order
// the OS search yields them, one waiting event handed on per entry (the dots
// entries too) so that ticks and tray commands are served during a long copy.
// Empty folders are recreated, existing targets replaced, hidden files copied
// like any other. Links are recreated as links, never followed. Every failure
// is counted and logged; after a failure at the source the copy goes on with
// the next entry, after one of the destination it stops.
// `earlierCopy`: the course's newest complete copy (empty: none), whose
// unchanged files are linked instead of copied.

#include <string_view>

#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "backup/source_scope.h"
#include "platform/file_ops.h"

namespace harukopier::backup {

void CopyTree(std::string_view sourceFolder, std::string_view destinationFolder, const SourceScope& scope,
              EventPump* pump, RunTally& tally, std::string_view earlierCopy = {});

// One entry that is not inside a folder copy (a listed file): a regular file is
// copied (through a link when `links` says so) or linked to the unchanged file
// `earlier` of the newest copy, a link recreated, anything else refused; the
// outcome is tallied.
void CopyEntry(std::string_view source, std::string_view target, platform::EntryKind kind, RunTally& tally,
               platform::SourceLinks links = platform::SourceLinks::Refuse, std::string_view earlier = {});

}  // namespace harukopier::backup
