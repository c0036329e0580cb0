#pragma once
// A file-list source: full paths joined by the list separator "????".

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace harukopier::backup
