/*
 * Turns UTF-8 paths into the form the wide API takes, and turns what the API reports about an open
 * entry into FileFacts. A caller opens the entry with OpenForAttributes and hands the handle to
 * FactsOfHandle, which derives the kind, times and size through the small helpers here. The handle
 * stays the caller's to close.
 */
#include "file_api.h"

#include "platform/path_text.h"
#include "wide_text.h"

namespace harukopier::platform::win32 {

#ifndef FILE_ATTRIBUTE_RECALL_ON_OPEN
#define FILE_ATTRIBUTE_RECALL_ON_OPEN 0x00040000
#endif
#ifndef FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
#define FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS 0x00400000
#endif

std::wstring ApiPath(std::string_view utf8) {
    std::wstring wide = WideFromUtf8(utf8);
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // A path that already has a literal or device prefix must not get a second one, and a relative
    // path cannot carry one. Both go back with only their separators changed.
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0 || !IsAbsolutePath(utf8)) {
        return wide;
    }
    // Without a buffer the call returns the size with the ending null; with one it returns the
    // length without it. So a second result of `needed` or more means the text did not fit.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return wide;
    }
    full.resize(length);
    // \\server\share\a becomes \\?\UNC\server\share\a: the two leading backslashes are dropped.
    // C:\a simply becomes \\?\C:\a.
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::int64_t TicksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

TimeValue SecondsOfTicks(std::int64_t fileTimeTicks) {
    const std::int64_t ticks = fileTimeTicks - kFileTimeTo1970;
    // Plain division rounds toward zero, so times before 1970 are rounded by hand: -1 tick gives
    // -(10000000 / 10000000) = -1, not 0.
    return ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
}

bool IsLinkTag(DWORD attributes, DWORD reparseTag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

EntryKind KindOf(DWORD attributes, DWORD reparseTag) {
    if (IsLinkTag(attributes, reparseTag)) {
        return EntryKind::Link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EntryKind::Folder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return EntryKind::Other;
    }
    return EntryKind::File;
}

bool IsDataElsewhereAttributes(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_RECALL_ON_OPEN |
                          FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS)) != 0;
}

HANDLE OpenForAttributes(std::string_view path, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    return ::CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         flags, nullptr);
}

Result<FileFacts> FactsOfHandle(HANDLE handle, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data)) {
        return LastOsError(operation_names::kInspect, path);
    }
    // If the tag cannot be read it stays 0, which IsLinkTag does not take for a link, so the entry
    // counts as a file or folder.
    DWORD tag = 0;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tagInfo{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tagInfo, sizeof tagInfo)) {
            tag = tagInfo.ReparseTag;
        }
    }
    FileFacts facts;
    facts.kind = KindOf(data.dwFileAttributes, tag);
    facts.identity = {data.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
    if (facts.kind == EntryKind::File) {
        facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    facts.lastWriteTicks = TicksOf(data.ftLastWriteTime);
    facts.lastWrite = SecondsOf(data.ftLastWriteTime);
    facts.attributes = ComparedAttributes(data.dwFileAttributes);
    facts.dataElsewhere = IsDataElsewhereAttributes(data.dwFileAttributes);
    // The change time is not among the handle's plain information.
    FILE_BASIC_INFO basic{};
    // Where the change time cannot be read, the last write time stands in for it and the call
    // still succeeds.
    facts.lastChange = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                           ? SecondsOfTicks(basic.ChangeTime.QuadPart)
                           : facts.lastWrite;
    return facts;
}

}  // namespace harukopier::platform::win32
