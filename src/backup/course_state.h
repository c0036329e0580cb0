#pragma once
// What a course's runs keep for themselves, beside the settings file in
// "<program name>.<letter>.state" (Harukopier.A.state for course A): the source
// entries that the last run could not read, which later runs try again (any
// number of them; the settings file stays short and readable), and what is
// known of each finished copy (when its run began to read the source, its
// size, what it shares with the copy before it), so that no run walks a
// finished copy again. A copy never changes once made. The file is UTF-8 text,
// one item per line, replaced atomically; a missing or damaged file only costs
// walks (and a run that copies a source it could have skipped).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/file_ops.h"
#include "platform/result.h"

namespace harukopier::backup {

struct CopySummary {
    std::string name;                 // the copy folder's name
    platform::FileIdentity identity;  // the copy folder's: another folder of that name is not it
    platform::TimeValue started = 0;  // when its run began to read the source; 0: unknown
    // The copy folder's last change when `bytes` and `shared` were taken: a
    // copy edited by hand since is walked again. -1: unknown.
    platform::TimeValue changed = -1;
    std::uint64_t bytes = 0;   // of its files, each counted once
    std::string previous;      // the copy before it in the history when `shared` was taken
    std::uint64_t shared = 0;  // bytes of the files it shares with `previous`
};

struct CourseState {
    std::string destination;  // the folder holding the copies summed up
    // In the order the course made them, oldest first: the order of the
    // history, whatever the clock said when each copy was named.
    std::vector<CopySummary> copies;
    // The copy made by the run whose source time is recorded: the source as it
    // was then is in that copy, and in no other for sure.
    std::string recordedCopy;
    std::vector<std::string> unreadable;  // full paths of files and folders
};

std::filesystem::path CourseStateFile(const std::filesystem::path& settingsFile, char letter);

// The state as stored; empty when there is none or it cannot be read.
CourseState ReadCourseState(const std::filesystem::path& file);

platform::Status WriteCourseState(const std::filesystem::path& file, const CourseState& state);

// The record of the copy `name` of `destination` when the state has one for
// that very folder (the same folder, not another of that name); nullptr otherwise.
const CopySummary* FindSummary(const CourseState& state, const std::string& destination,
                               const std::string& name);

// Whether the sizes of the summary still hold: the copy folder is as it was
// when it was summed up.
bool SizesStillHold(const CopySummary& summary, const std::string& destination);

}  // namespace harukopier::backup
