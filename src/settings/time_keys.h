#pragma once
// Groups of six keys that hold one local date and time as "%Y" "%m" "%d" "%H"
// "%M" "%S" texts, read back as six integers.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/result.h"
#include "settings/profile_store.h"

namespace harukopier::settings {

using TimeKeyGroup = std::array<std::string_view, 6>;

inline constexpr TimeKeyGroup kIntervalReferenceKeys{"yEar", "mOn", "dAy", "hOu", "mIn", "sEc"};
inline constexpr TimeKeyGroup kDayReferenceKeys{"yEar2", "mOn2", "dAy2", "hOu2", "mIn2", "sEc2"};
inline constexpr TimeKeyGroup kRecordedSourceKeys{"_yEar", "_mOn", "_dAy", "_hOu", "_mIn", "_sEc"};

// The six texts of a moment in local time; six empty texts when it cannot be converted.
std::array<std::string, 6> FormatTimeTexts(platform::TimeValue moment);

// The writes that store a moment in a group, in the order year .. second.
std::vector<ProfileWrite> TimeGroupWrites(std::string_view section, const TimeKeyGroup& group,
                                          platform::TimeValue moment);

platform::Status WriteTimeGroup(ProfileStore& store, std::string_view section, const TimeKeyGroup& group,
                                platform::TimeValue moment);

struct StoredTimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const StoredTimeFields&) const = default;
};

// The six integers as stored (0 for absent keys), read in the order year .. second.
StoredTimeFields ReadTimeFields(const ProfileStore& store, std::string_view section,
                                const TimeKeyGroup& group);

// The stored moment; nullopt when the fields cannot be converted (year 0 included).
// A time in the hour that the end of daylight saving repeats is the earlier of
// its two moments: a recorded source time read an hour late would take an edit
// made in between for backed up.
std::optional<platform::TimeValue> ToMoment(const StoredTimeFields& fields);

}  // namespace harukopier::settings
