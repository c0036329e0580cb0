#pragma once
// The forms of a course's source text: shown one path per line (CR LF between
// lines), stored on one line with the list separator "????" between paths.

#include <optional>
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

// What a chosen path becomes in the settings file.
enum class PathUse {
    ListedFile,    // one of the source's files, joined to the others by "????"
    SourceFolder,  // the source folder: the whole value
    Destination,   // the destination value, with its trailing separator
};

// Why `value` could not be read back from the settings file exactly as it is
// (a sentence for the user), or nullopt when it can: a line break would end the
// settings line, the reader trims spaces and tabs at either end of a value, and
// a question mark in a listed file could merge with the list separator.
std::optional<std::string_view> UnstorableReason(std::string_view value, PathUse use);

}  // namespace harukopier::ui
