#pragma once
// The source time: the newest last-write time of the whole source, in whole
// seconds, so that contents written into an existing file count as a change.
//   Folder source: the folder itself and every file, folder and link under it
//   (links are not followed), except what the scope leaves out.
//   File list: the folder of the first listed file and every listed entry.
// nullopt when nothing of the source is found.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/source_scope.h"
#include "platform/calendar.h"

namespace harukopier::backup {

std::optional<platform::TimeValue> NewestFolderSourceTime(std::string_view root, const SourceScope& scope);
std::optional<platform::TimeValue> NewestFileListTime(const std::vector<std::string>& paths);

}  // namespace harukopier::backup
