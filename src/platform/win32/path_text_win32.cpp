/*
 * Converts paths and entry names between UTF-8 and wide text, and judges them by Windows rules:
 * names match regardless of case, both slashes separate, and an absolute path starts with a drive
 * and its root or with two separators.
 */
#include <windows.h>

#include "platform/path_text.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace {

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(win32::WideFromUtf8(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return win32::Utf8FromWide(path.native());
}

bool SameEntryName(std::string_view a, std::string_view b) {
    const std::wstring wideA = win32::WideFromUtf8(a);
    const std::wstring wideB = win32::WideFromUtf8(b);
    // The file system's own rule: ordinal, ignoring case.
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\..." (drive and root) or "\\server\share" (UNC); "\x" and "C:x" are relative.
bool IsAbsolutePath(std::string_view utf8) {
    // The size tests come first because the view may be empty or short: "C:" stops at size 2, then
    // fails the two-separator test too.
    if (utf8.size() >= 3 && IsDriveLetter(utf8[0]) && utf8[1] == ':' && IsPathSeparator(utf8[2])) {
        return true;
    }
    return utf8.size() >= 2 && IsPathSeparator(utf8[0]) && IsPathSeparator(utf8[1]);
}

}  // namespace harukopier::platform
