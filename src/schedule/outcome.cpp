/*
 * Merges one Outcome into another: runs and failed writes are moved to the end of the lists,
 * faults are copied, and converted marks set on either side stay set.
 */
#include "schedule/outcome.h"

#include <iterator>
#include <utility>

namespace harukopier::schedule {

void Outcome::Append(Outcome&& other) {
    runs.insert(runs.end(), std::make_move_iterator(other.runs.begin()),
                std::make_move_iterator(other.runs.end()));
    faults.insert(faults.end(), other.faults.begin(), other.faults.end());
    failedWrites.insert(failedWrites.end(), std::make_move_iterator(other.failedWrites.begin()),
                        std::make_move_iterator(other.failedWrites.end()));
    m_converted |= other.m_converted;
}

}  // namespace harukopier::schedule
