#pragma once
// Paths inside the program are UTF-8 strings using the platform's separator;
// at the OS boundary they become std::filesystem::path.

#include <filesystem>
#include <string>
#include <string_view>

namespace harukopier::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// Joins a folder and a name with exactly one separator, whether or not the folder
// ends with one. An empty folder gives the name alone.
std::string JoinPath(std::string_view folder, std::string_view name);

// True for a separator of the platform ('/' and, on Windows, also '\\').
bool IsPathSeparator(char c);

// The folder part of a path up to and including its last separator ("" when none).
std::string FolderWithSeparator(std::string_view path);

// True when two names of entries in one folder name the same entry (Windows
// ignores case; POSIX names are compared byte by byte).
bool SameEntryName(std::string_view a, std::string_view b);

// True when the path is absolute on this platform (Windows: drive or UNC; POSIX: leading '/').
bool IsAbsolutePath(std::string_view utf8);

}  // namespace harukopier::platform
