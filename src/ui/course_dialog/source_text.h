#pragma once
// The forms of a course's source text: shown one path per line (CR LF between
// lines), stored on one line with the list separator "????" between paths.

#include <string>
#include <string_view>

namespace harukopier::ui {

inline constexpr std::string_view kLineBreak = "\r\n";

// Stored text -> one path per line.
std::string SourceFromStored(std::string_view stored);
// One path per line -> stored text.
std::string StoredFromSource(std::string_view source);

// The folder the destination follows for a source: the folder of the first
// listed path, up to and including its last separator ("" when it has none).
// For a folder source that is its parent; a root stays itself.
std::string SourceFolderOf(std::string_view source);

}  // namespace harukopier::ui
