#pragma once
// What a handler of the scheduler did, as values: the backup runs it started, the
// stored times it could not convert, and the settings writes that failed. The
// main window decides what the user and the run log hear of it.

#include <cstdint>
#include <vector>

#include "backup/backup_run.h"
#include "platform/result.h"
#include "settings/course.h"
#include "settings/time_keys.h"

namespace harukopier::schedule {

// The three groups of time keys of a course.
enum class StoredTime { IntervalReference, DayReference, RecordedSource };

// One backup run of one course, as an Outcome records it.
struct RunRecord {
    const settings::Course* course = nullptr;
    backup::RunReport report;
};

// A stored time that cannot be turned into a moment: nothing was run for it.
struct TimeFault {
    const settings::Course* course = nullptr;
    StoredTime which = StoredTime::IntervalReference;
    settings::StoredTimeFields fields;
};

struct Outcome {
    std::vector<RunRecord> runs;  // every backup run, in the order started
    std::vector<TimeFault> faults;
    std::vector<platform::OsError> failedWrites;

    // Stored times that converted (for the recorded source time: a run that it
    // did not stop). Lets the user hear again of a fault that comes back later.
    void MarkConverted(const settings::Course& course, StoredTime which) {
        m_converted |= Bit(course, which);
    }
    bool Converted(const settings::Course& course, StoredTime which) const {
        return (m_converted & Bit(course, which)) != 0;
    }

    void Append(Outcome&& other);
    bool Empty() const { return runs.empty() && faults.empty() && failedWrites.empty() && m_converted == 0; }

private:
    static std::uint32_t Bit(const settings::Course& course, StoredTime which) {
        return std::uint32_t{1} << ((course.index - 1) * 3 + static_cast<int>(which));
    }
    std::uint32_t m_converted = 0;
};

}  // namespace harukopier::schedule
