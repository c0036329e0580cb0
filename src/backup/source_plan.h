#pragma once
// What the source keys of a course ask a run to copy, and whether anything of
// it can be copied at all (a run whose source is missing or empty makes no copy
// folder and removes nothing).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"

namespace harukopier::backup {

struct SourcePlan {
    bool copyList = false;    // page1_radi_file is 1
    bool copyFolder = false;  // page1_radi_folder is 1
    std::vector<std::string> listPaths;
    std::string folder;
    std::optional<platform::EntryInfo> folderInfo;  // the source folder as found before the copy
};

// True when something of the source can be copied; `why` says what of it is
// missing (with both kinds on, one may be missing while the other is found).
// Fills `plan.folderInfo` for a folder source that is found.
bool SourceAvailable(SourcePlan& plan, std::string& why);

// The text in double quotes, for log lines.
std::string Quoted(std::string_view text);

}  // namespace harukopier::backup
