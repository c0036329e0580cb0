#pragma once
// Names of copy folders: "Kobex" + course letter + local time as YYYYMMDDHHMMSS,
// "<that name>.partial" while the copy is being made, and "<that name>.removing"
// while it is being deleted.

#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace harukopier::backup {

inline constexpr std::string_view kCopyFolderPrefix = "Kobex";
inline constexpr std::string_view kPartialSuffix = ".partial";
inline constexpr std::string_view kRemovingSuffix = ".removing";

// The copy folder name of a run at `moment`; nullopt when the moment cannot be
// written as fourteen digits of local time or the letter is not an ASCII letter
// or digit.
std::optional<std::string> CopyFolderName(char letter, platform::TimeValue moment);

// The whole name is "Kobex" + letter + 14 digits (nothing before or after).
bool IsCopyFolderName(std::string_view name, char letter);
// The whole name is a copy folder name of `letter` followed by ".partial".
bool IsPartialCopyFolderName(std::string_view name, char letter);
// The whole name is a copy folder name of `letter` followed by ".removing".
bool IsRemovingCopyFolderName(std::string_view name, char letter);
// A finished, partial or half-removed copy folder of any course (any ASCII letter).
bool IsAnyCopyFolderName(std::string_view name);

}  // namespace harukopier::backup
