#pragma once
// The disk space of a course's copies: the capacity limit over all of a
// course's copies, and sizes for people.

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/course_state.h"
#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "platform/open_folder.h"
#include "settings/profile_store.h"

namespace harukopier::backup {

inline constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
// Below this much free space on the destination the user is warned.
inline constexpr std::uint64_t kLowDiskBytes = kGigabyte;

// A size for people: "512 バイト", "3.4 MB", "12.0 GB".
std::string SizeText(std::uint64_t bytes);

// Applies the capacity limit of the course (`page3_youryo_com` gigabytes):
// removes its oldest copy folders while all its copies together take more,
// each file counted once however many copies share it. `newest` (the copy just
// made) is never removed. What is known of each copy comes from the summaries
// in `state`; a copy without one is walked once and its summary added. True
// when `newest` alone takes more than the limit (logged).
bool LimitCapacity(const settings::ProfileStore& store, std::string_view section,
                   std::string_view destination, char letter, std::string_view newest, EventPump* pump,
                   RunTally& tally, CourseState& state);

// Brings the summaries in `state` up to the copies of the course in
// `destination` as they are now (walking those without one), oldest first.
// Used by LimitCapacity; exposed for the summaries of a run whose limit is off.
void SumUpCopies(std::string_view destination, char letter, EventPump* pump, RunTally& tally,
                 CourseState& state, bool walkMissing);

// Whether hard links can be made in `folder` (a fresh copy's folder, still
// empty): tried with an empty file, linked and both removed at once. FAT,
// exFAT and many shares have none, and there a file planned as a link is
// copied and costs its size. A test file that cannot be removed is a failure
// of the destination.
bool HardLinksWorkIn(const platform::OpenFolder& folder, RunTally& tally);

}  // namespace harukopier::backup
