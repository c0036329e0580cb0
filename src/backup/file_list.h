#pragma once
// A file-list source: full paths joined by the list separator "????".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"

namespace harukopier::backup {

// The paths of the list, left to right, split at every separator. Empty pieces
// (a separator at either end or two in a row) are left out.
std::vector<std::string> SplitFileList(std::string_view list);

// The name under which a listed file lands in the copy folder: the text after
// its last separator; empty when the path has no separator.
std::string_view ListedFileName(std::string_view path);

// The folder that holds a listed file, without a trailing separator (a root
// keeps its separator); empty when the path has no separator.
std::string FolderOfListedFile(std::string_view path);

// A folder path without separators at its end; a root keeps its one ("/", "C:\\").
std::string WithoutTrailingSeparators(std::string_view folder);

// The folder whose own time a file-list source is watched by: the folder of
// the first listed file (a file saved by replacing it shows there). The run
// records its time and the unchanged test looks at it, both through this one
// answer; empty when there is none.
std::string WatchedFolderOfList(const std::vector<std::string>& paths);

// A listed path that is itself a symbolic link: the link's own dates. A listed
// link is backed up by the file it leads to, and pointing it at another file
// changes only the link's own dates, so the run records them and the unchanged
// test and the share decision look at them too. nullopt for a path that is no
// link (or cannot be inspected).
struct LinkDates {
    platform::TimeValue lastWrite = 0;
    platform::TimeValue lastChange = 0;
};
std::optional<LinkDates> OwnDatesOfListedLink(std::string_view path);

}  // namespace harukopier::backup
