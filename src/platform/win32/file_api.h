#pragma once
// What the Windows file operations share: path forms, times, attributes and
// the facts of an entry as the API reports them.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_ops.h"

namespace harukopier::platform::win32 {

// FILETIME counts 100 ns steps since 1601-01-01.
inline constexpr std::int64_t kFileTimeTo1970 = 116444736000000000;
inline constexpr std::int64_t kTicksPerSecond = 10000000;

// The wide form of a path for the API: separators made '\', and an absolute
// path in the "\\?\" form, which has no 260-character limit (and takes the
// path literally, so it is made full first).
std::wstring ApiPath(std::string_view utf8);

// Whole seconds since 1970, rounded down (also before 1970).
TimeValue SecondsOfTicks(std::int64_t fileTimeTicks);
std::int64_t TicksOf(const FILETIME& time);
inline TimeValue SecondsOf(const FILETIME& time) {
    return SecondsOfTicks(TicksOf(time));
}

// Only symbolic links and junctions lead elsewhere. Other reparse points
// (cloud placeholders, deduplicated or compressed files) are plain files and
// folders whose data a filter driver provides.
bool IsLinkTag(DWORD attributes, DWORD reparseTag);
EntryKind KindOf(DWORD attributes, DWORD reparseTag);

// A file whose data would have to be fetched from elsewhere before it can be read.
bool IsDataElsewhereAttributes(DWORD attributes);

// The attributes that tell whether a file is unchanged since an earlier copy.
inline std::uint32_t ComparedAttributes(DWORD attributes) {
    return attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// The facts of the entry open as `handle` (opened for its attributes).
Result<FileFacts> FactsOfHandle(HANDLE handle, const std::string& path);

// Opens `path` for its attributes only (the link itself unless `followLinks`).
HANDLE OpenForAttributes(std::string_view path, bool followLinks);

}  // namespace harukopier::platform::win32
