#pragma once
// The disk space of a course's copies: what a run will write before it starts,
// the capacity limit over all of a course's copies, and the free space left.

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

inline constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
// Below this much free space on the destination the user is warned.
inline constexpr std::uint64_t kLowDiskBytes = kGigabyte;

// The bytes that copying `plan` into a new copy folder of `destination` will
// take: every file rounded up to whole allocation blocks, one block per folder;
// files that the newest copy `earlierCopy` holds unchanged cost nothing (they
// will be linked). Entries that cannot be read cost nothing (the copy will fail
// on them). It only inspects entries, so no events are handed on meanwhile.
std::uint64_t BytesToWrite(const SourcePlan& plan, std::string_view destination,
                           std::string_view earlierCopy);

// A size for people: "512 バイト", "3.4 MB", "12.0 GB".
std::string SizeText(std::uint64_t bytes);

// Applies the capacity limit of the course (`page3_youryo_com` gigabytes):
// removes its oldest copy folders while all its copies together take more,
// each file counted once however many copies share it. `newest` (the copy just
// made) is never removed. True when `newest` alone takes more than the limit
// (logged).
bool LimitCapacity(const settings::ProfileStore& store, std::string_view section,
                   std::string_view destination, char letter, std::string_view newest, EventPump* pump,
                   RunTally& tally);

}  // namespace harukopier::backup
