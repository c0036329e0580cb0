#pragma once
// Every section and key name of the settings file, declared once. The defaults
// stay with each reader, as each reader has its own.

#include <string_view>

namespace harukopier::settings {

inline constexpr std::string_view kCourseSectionPrefix = "KobexProf ";
inline constexpr std::string_view kRootSection = "Kobex_root";
inline constexpr std::string_view kForceFlagKey = "flag";
// 1 (the default): unchanged files of a new copy are hard links to the newest copy's.
inline constexpr std::string_view kHardLinkKey = "hardlink";

// Separator between the paths of a file-list source.
inline constexpr std::string_view kListSeparator = "????";

namespace key {
inline constexpr std::string_view kAction = "page1_action";
inline constexpr std::string_view kSourceIsFiles = "page1_radi_file";
inline constexpr std::string_view kSourceIsFolder = "page1_radi_folder";
inline constexpr std::string_view kSameAsSource = "page1_che_onaji";
inline constexpr std::string_view kSource = "page1_edi_moto";
inline constexpr std::string_view kDestination = "page1_edi_saki";
inline constexpr std::string_view kAtStartup = "page2_kido_che";
inline constexpr std::string_view kByInterval = "page2_jikan_che";
inline constexpr std::string_view kIntervalCount = "page2_jikan_che_com";
inline constexpr std::string_view kIntervalMinutes = "page2_jikan_che_hun_radi";
inline constexpr std::string_view kIntervalHours = "page2_jikan_che_jikan_radi";
inline constexpr std::string_view kByDay = "page2_hi_che";
inline constexpr std::string_view kEveryDay = "page2_hi_che_all_radi";
inline constexpr std::string_view kEveryNDays = "page2_hi_che_inte_radi";
inline constexpr std::string_view kWeekly = "page2_hi_che_week_radi";
inline constexpr std::string_view kDayInterval = "page2_hi_che_inte_radi_hi_com";
inline constexpr std::string_view kWeekday = "page2_hi_che_week_radi_week_com";
inline constexpr std::string_view kHour = "page2_hi_che_hi_com";
inline constexpr std::string_view kCountLimitOn = "page3_kaisu_che";
inline constexpr std::string_view kCapacityLimitOn = "page3_youryo_che";
inline constexpr std::string_view kCountLimit = "page3_kaisu_com";
inline constexpr std::string_view kCapacityLimit = "page3_youryo_com";
inline constexpr std::string_view kDiskWarning = "page3_hard_che";
// Kept by earlier versions' backup runs: the files they could not read, joined
// by kListSeparator. Read once more, then emptied: the list now lives in the
// course's state file.
inline constexpr std::string_view kUnreadable = "unreadable";
// Written with the recorded source time: a digest of the source kind, the
// source and the destination that the time was taken from.
inline constexpr std::string_view kSourceDigest = "_digest";
}  // namespace key

}  // namespace harukopier::settings
