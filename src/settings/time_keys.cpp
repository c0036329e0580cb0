/*
 * Turns a moment into the six texts of a key group and reads a group back into a moment. Writing
 * runs from FormatTimeTexts through TimeGroupWrites to one WriteBatch call; reading runs from
 * ReadTimeFields to ToMoment. Texts, keys and fields are matched by position alone, so both
 * directions must keep the order year to second.
 */
#include "settings/time_keys.h"

namespace harukopier::settings {

namespace {

// Index i here belongs to key i of a TimeKeyGroup: index 3 is "%H" and lands under "hOu".
constexpr std::array<const char*, 6> kFieldFormats{"%Y", "%m", "%d", "%H", "%M", "%S"};

}  // namespace

std::array<std::string, 6> FormatTimeTexts(platform::TimeValue moment) {
    std::array<std::string, 6> texts;
    // A moment that cannot be converted still gives TimeGroupWrites six writes, all with empty
    // texts, and not a partly filled group.
    if (!platform::ToLocal(moment)) {
        return texts;  // six empty texts
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = platform::FormatLocal(moment, kFieldFormats[i]);
    }
    return texts;
}

std::vector<ProfileWrite> TimeGroupWrites(std::string_view section, const TimeKeyGroup& group,
                                          platform::TimeValue moment) {
    const auto texts = FormatTimeTexts(moment);
    std::vector<ProfileWrite> writes;
    writes.reserve(group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
        writes.push_back(ProfileWrite{std::string(section), std::string(group[i]), texts[i]});
    }
    return writes;
}

platform::Status WriteTimeGroup(ProfileStore& store, std::string_view section, const TimeKeyGroup& group,
                                platform::TimeValue moment) {
    return store.WriteBatch(TimeGroupWrites(section, group, moment));
}

StoredTimeFields ReadTimeFields(const ProfileStore& store, std::string_view section,
                                const TimeKeyGroup& group) {
    StoredTimeFields fields;
    fields.year = store.GetInt(section, group[0], 0);
    fields.month = store.GetInt(section, group[1], 0);
    fields.day = store.GetInt(section, group[2], 0);
    fields.hour = store.GetInt(section, group[3], 0);
    fields.minute = store.GetInt(section, group[4], 0);
    fields.second = store.GetInt(section, group[5], 0);
    return fields;
}

std::optional<platform::TimeValue> ToMoment(const StoredTimeFields& fields) {
    return platform::FromLocal(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                               fields.second);
}

}  // namespace harukopier::settings
