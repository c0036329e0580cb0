#pragma once
// The plan of one run, made in one pass over the source before anything is
// written: every entry to copy with its facts, which files the course's newest
// copy holds unchanged (they will be hard links to it), which entries that
// copy holds at all (an entry that cannot be read keeps that version), and the
// bytes the copy will take. Each source folder is listed once, with the facts
// of its entries read in the same pass; the newest copy's same folder is asked
// only for the names met.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/run_pacer.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "platform/calendar.h"
#include "platform/file_ops.h"

namespace harukopier::backup {

struct PlannedEntry {
    std::string name;            // in the source folder and in the copy
    platform::FileFacts facts;   // kind in facts.kind; a listed link: the file it leads to
    std::string listedPath;      // a listed file: its full path (its folder is no planned folder)
    bool sameAsEarlier = false;  // a file the newest copy holds unchanged: to be linked
    bool inEarlier = false;      // the newest copy holds an entry of this name and kind
    std::size_t folder = 0;      // a folder: the index of its PlannedFolder
};

struct PlannedFolder {
    std::string source;    // full path
    std::string relative;  // inside the copy; empty for the copy folder itself
    std::string name;      // the entry's name in its parent (empty for the root)
    bool inEarlier = false;
    // The folder could not be listed: why (its entries are then unknown).
    std::optional<platform::OsError> listError;
    std::vector<PlannedEntry> entries;
};

struct RunPlan {
    // [0] is the copy folder itself; a folder comes after the folder holding it.
    std::vector<PlannedFolder> folders;
    bool listed = false;  // [0] holds listed files (a file-list source)
    // What the copy takes on the disk (files in whole blocks, a block per
    // folder) with every file written, and of that what the newest copy holds
    // unchanged (nothing more where those files are linked to it).
    std::uint64_t bytesAll = 0;
    std::uint64_t bytesShareable = 0;
    bool stopped = false;  // the program asked to end while planning

    // What the copy will take: the shareable files cost nothing where they are linked.
    std::uint64_t BytesNeeded(bool linking) const { return linking ? bytesAll - bytesShareable : bytesAll; }
};

struct EarlierCopy {
    std::string folder;               // full path; empty: the course has no earlier copy
    platform::TimeValue started = 0;  // when that copy began to read the source (or earlier)
    // How its files reach the new copy (the unchanged ones, and the versions
    // kept of entries that cannot be read): hard links, or copies where links
    // are not wanted (the hardlink key at 0) or the volume cannot make them.
    // Either way an earlier version is carried forward.
    bool link = true;
};

// Plans the copy of `source` into a new copy folder of `destination`. Source
// entries are observed in `tally` (the recorded time); a folder that cannot be
// listed is noted there as unreadable.
RunPlan PlanRun(const SourcePlan& source, const std::string& destination, const EarlierCopy& earlier,
                RunPacer& pacer, RunTally& tally);

// Whether the newest copy's file with `earlier` facts holds the contents of the
// source file with `source` facts: a regular file of the same size, last-write
// time and attributes, whose last write and last change both lie well before
// that copy began to read. The change time catches contents written in place
// with the last-write time put back (encrypted containers, some sync tools);
// a file rewritten within the time stamp's step of being read could pass the
// comparison with other contents.
bool SameAsEarlier(const platform::FileFacts& source, const platform::FileFacts& earlier,
                   platform::TimeValue earlierStarted);

}  // namespace harukopier::backup
