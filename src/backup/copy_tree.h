#pragma once
// Carries out a run's plan into a fresh copy folder: folders recreated (empty
// ones too), files copied or, where the newest copy holds them unchanged,
// hard-linked to it, links recreated as links (never followed). Nothing in the
// copy folder is ever replaced: an entry whose name is taken there already can
// only be one that differs from another only in case on a case-insensitive
// destination, and is left out.
//
// Every failure is counted and logged, by its side:
// - the destination as a whole (full, read-only, gone, an I/O error): the copy
//   stops, it cannot be complete;
// - one entry the destination cannot hold (a name it refuses, a file too large
//   for it, a case collision): that entry is left out, the copy goes on;
// - a source entry that vanished since it was listed: left out;
// - a source entry that cannot be read (locked, no access, an I/O error, a
//   folder that cannot be listed, data not on this computer): the copy holds the
//   newest copy's version of it where that copy has one, and it is noted to be
//   tried again.
// One waiting event is handed on per entry, and during a long file copy at
// most every 100 ms; a request to stop ends the copy at the next entry.

#include <string>

#include "backup/run_pacer.h"
#include "backup/run_plan.h"
#include "backup/run_tally.h"
#include "platform/open_folder.h"

namespace harukopier::backup {

// `flushEachFile`: every file goes to the disk as it is written, and every
// folder once its entries are made.
void CopyPlanned(const RunPlan& plan, const platform::OpenFolder& copyFolder, const EarlierCopy& earlier,
                 bool flushEachFile, RunPacer& pacer, RunTally& tally);

}  // namespace harukopier::backup
