#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

// The extended delete disposition of Windows 10 1607 and later, which the
// headers declare only for builds aimed at that version.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

// The symbolic-link reparse data (the layout of REPARSE_DATA_BUFFER, which
// lives in the driver headers).
struct SymbolicLinkReparseData {
    ULONG reparseTag;
    USHORT reparseDataLength;
    USHORT reserved;
    USHORT substituteNameOffset;
    USHORT substituteNameLength;
    USHORT printNameOffset;
    USHORT printNameLength;
    ULONG flags;
    // followed by the path buffer
};
constexpr ULONG kSymlinkFlagRelative = 1;

TimeValue SecondsOf(const FILETIME& time) {
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                                 time.dwLowDateTime) -
                       kFileTimeTo1970;
    // Rounded down, also before 1970.
    return ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
}

using namespace operation_names;

#ifndef FILE_ATTRIBUTE_RECALL_ON_OPEN
#define FILE_ATTRIBUTE_RECALL_ON_OPEN 0x00040000
#endif
#ifndef FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
#define FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS 0x00400000
#endif
#ifndef ERROR_FILE_OFFLINE
#define ERROR_FILE_OFFLINE 4350L
#endif

// Only symbolic links and junctions lead elsewhere. Other reparse points
// (cloud placeholders, deduplicated or compressed files) are plain files and
// folders whose data a filter driver provides.
bool IsLinkTag(DWORD attributes, DWORD reparseTag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// A file whose data would have to be fetched from elsewhere before it can be read.
bool IsDataElsewhereAttributes(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_RECALL_ON_OPEN |
                          FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS)) != 0;
}

bool IsTargetFullCode(DWORD code) {
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == ERROR_WRITE_PROTECT ||
           code == ERROR_FILE_TOO_LARGE || code == ERROR_NOT_ENOUGH_QUOTA;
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

// The wide form of a path for the API: separators made '\', and an absolute
// path in the "\\?\" form, which has no 260-character limit (and takes the
// path literally, so it is made full first).
std::wstring ApiPath(std::string_view utf8) {
    std::wstring wide = win32::WideFromUtf8(utf8);
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0 || !IsAbsolutePath(utf8)) {
        return wide;
    }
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
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// Opens `path` for its attributes only (the link itself unless `followLinks`)
// into `handle` and reads what the handle tells of the file.
Result<BY_HANDLE_FILE_INFORMATION> ReadHandleInformation(std::string_view path, bool followLinks,
                                                         win32::UniqueHandle& handle) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    handle.Reset(::CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               flags, nullptr));
    if (!handle.valid()) {
        return LastOsError(kInspect, std::string(path));
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle.get(), &data)) {
        return LastOsError(kInspect, std::string(path));
    }
    return data;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& data) {
    return {data.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow};
}

Result<EntryInfo> Inspect(std::string_view path, bool followLinks) {
    win32::UniqueHandle handle;
    const Result<BY_HANDLE_FILE_INFORMATION> read = ReadHandleInformation(path, followLinks, handle);
    if (!read) {
        return read.error();
    }
    const BY_HANDLE_FILE_INFORMATION& data = read.value();
    DWORD tag = 0;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tagInfo{};
        if (::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tagInfo, sizeof tagInfo)) {
            tag = tagInfo.ReparseTag;
        }
    }
    EntryInfo info;
    info.kind = KindOf(data.dwFileAttributes, tag);
    info.lastWrite = SecondsOf(data.ftLastWriteTime);
    info.identity = IdentityOf(data);
    return info;
}

// The target text of a symbolic link and whether it is relative; junctions
// and other reparse points are refused.
Result<std::pair<std::wstring, bool>> ReadLinkTarget(const std::string& name, const std::wstring& apiPath) {
    win32::UniqueHandle handle(::CreateFileW(
        apiPath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        return LastOsError(kReadLink, name);
    }
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD returned = 0;
    if (!::DeviceIoControl(handle.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                           static_cast<DWORD>(buffer.size()), &returned, nullptr)) {
        return LastOsError(kReadLink, name);
    }
    SymbolicLinkReparseData header{};
    if (returned < sizeof header) {
        return OsErrorFromCode(ERROR_INVALID_DATA, kReadLink, name);
    }
    std::memcpy(&header, buffer.data(), sizeof header);
    if (header.reparseTag != IO_REPARSE_TAG_SYMLINK) {
        return OsErrorFromCode(ERROR_NOT_SUPPORTED, "リンクの作成（ジャンクションは作り直しません）", name);
    }
    const std::size_t pathStart = sizeof header;
    auto text = [&](USHORT offset, USHORT length) -> std::wstring {
        if (pathStart + offset + length > returned) {
            return {};
        }
        std::wstring result(length / sizeof(wchar_t), L'\0');
        std::memcpy(result.data(), buffer.data() + pathStart + offset, length);
        return result;
    };
    std::wstring target = text(header.printNameOffset, header.printNameLength);
    if (target.empty()) {
        target = text(header.substituteNameOffset, header.substituteNameLength);
        if (target.rfind(L"\\??\\", 0) == 0) {
            target.erase(0, 4);
        }
    }
    if (target.empty()) {
        return OsErrorFromCode(ERROR_INVALID_DATA, kReadLink, name);
    }
    return std::make_pair(target, (header.flags & kSymlinkFlagRelative) != 0);
}

// The error of a failed copy call, naming the side that failed: the copy call
// gives one code for both, so a source that cannot be opened for reading now
// is taken for the cause, and otherwise the target.
OsError CopyFailure(DWORD code, const std::string& from, const std::string& to, const std::wstring& apiFrom) {
    if (IsTargetFullCode(code)) {
        return OsErrorFromCode(static_cast<int>(code), kWriteTarget, to);
    }
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_FILE_NOT_FOUND) {
        return OsErrorFromCode(static_cast<int>(code), kReadSource, from);
    }
    win32::UniqueHandle probe(::CreateFileW(apiFrom.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) {
        return OsErrorFromCode(static_cast<int>(code), kReadSource, from);
    }
    return OsErrorFromCode(static_cast<int>(code), kWriteTarget, to);
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail /*detail*/) {
    const std::string name(folder);
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, name)) {
        return *fault;
    }
    std::wstring pattern = ApiPath(folder);
    if (pattern.empty() || pattern.back() != L'\\') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    const win32::UniqueFindHandle search(::FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<FolderEntry> entries;
    if (!search.valid()) {
        // An existing but empty folder (a drive root has no dots entries).
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
            return entries;
        }
        return LastOsError(kListFolder, name);
    }
    do {
        FolderEntry entry;
        entry.name = win32::Utf8FromWide(data.cFileName);
        entry.kind = KindOf(data.dwFileAttributes, data.dwReserved0);
        // The search reports times anyway, so they are always filled.
        entry.lastWrite = SecondsOf(data.ftLastWriteTime);
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(search.get(), &data));
    if (::GetLastError() != ERROR_NO_MORE_FILES) {
        return LastOsError(kListFolder, name);
    }
    return entries;
}

Result<EntryInfo> InspectEntry(std::string_view path) {
    return Inspect(path, false);
}

Result<EntryInfo> InspectFollowingLinks(std::string_view path) {
    return Inspect(path, true);
}

Status CreateFolder(std::string_view path) {
    if (auto fault = InjectedFault(FileStep::CreateFolder, kCreateFolder, path)) {
        return *fault;
    }
    const std::wstring api = ApiPath(path);
    if (::CreateDirectoryW(api.c_str(), nullptr)) {
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = ::GetFileAttributesW(api.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            return {};
        }
    }
    return OsErrorFromCode(static_cast<int>(code), kCreateFolder, std::string(path));
}

Result<TimeValue> CopyRegularFile(std::string_view source, std::string_view target, SourceLinks links) {
    const std::string from(source);
    const std::string to(target);
    if (auto fault = InjectedFault(FileStep::ReadSource, kReadSource, from)) {
        return *fault;
    }
    const std::wstring apiFrom = ApiPath(source);
    const std::wstring apiTo = ApiPath(target);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(apiFrom.c_str(), GetFileExInfoStandard, &data)) {
        return LastOsError(kReadSource, from);
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const auto entry = Inspect(source, false);
        if (!entry) {
            return entry.error();
        }
        if (entry.value().kind == EntryKind::Link) {
            if (links == SourceLinks::Refuse) {
                return OsErrorFromCode(ERROR_DIRECTORY, "コピー（リンクはたどりません）", from);
            }
            // The copy call follows the link: what counts is the file it leads to.
            win32::UniqueHandle followed(::CreateFileW(
                apiFrom.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            BY_HANDLE_FILE_INFORMATION info{};
            if (!followed.valid() || !::GetFileInformationByHandle(followed.get(), &info)) {
                return LastOsError(kReadSource, from);
            }
            data.dwFileAttributes = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
            data.ftLastWriteTime = info.ftLastWriteTime;
        }
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OsErrorFromCode(ERROR_DIRECTORY, kCopyNotRegular, from);
    }
    if (IsDataElsewhereAttributes(data.dwFileAttributes)) {
        // Reading it would fetch it first (or fail when offline): left alone.
        return OsErrorFromCode(ERROR_FILE_OFFLINE, kReadSource, from);
    }
    if (auto fault = InjectedFault(FileStep::WriteTarget, kWriteTarget, to)) {
        return *fault;
    }
    if (::CopyFileExW(apiFrom.c_str(), apiTo.c_str(), nullptr, nullptr, nullptr, 0)) {
        return SecondsOf(data.ftLastWriteTime);
    }
    DWORD code = ::GetLastError();
    // The copy refuses to replace a read-only or hidden target; clear it and retry.
    const DWORD targetAttributes = ::GetFileAttributesW(apiTo.c_str());
    if (code == ERROR_ACCESS_DENIED && targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (targetAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 &&
        ::SetFileAttributesW(apiTo.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        if (::CopyFileExW(apiFrom.c_str(), apiTo.c_str(), nullptr, nullptr, nullptr, 0)) {
            return SecondsOf(data.ftLastWriteTime);
        }
        code = ::GetLastError();
    }
    return CopyFailure(code, from, to, apiFrom);
}

Status RecreateLink(std::string_view source, std::string_view target) {
    const std::string from(source);
    const std::string to(target);
    const std::wstring apiFrom = ApiPath(source);
    const std::wstring apiTo = ApiPath(target);
    auto link = ReadLinkTarget(from, apiFrom);
    if (!link) {
        return link.error();
    }
    const DWORD sourceAttributes = ::GetFileAttributesW(apiFrom.c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    }
    const std::wstring& linkTarget = link.value().first;
    // A link already there is replaced.
    if (auto fault = InjectedFault(FileStep::CreateLink, kCreateLink, to)) {
        return *fault;
    }
    const DWORD existing = ::GetFileAttributesW(apiTo.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ::RemoveDirectoryW(apiTo.c_str());
        } else {
            ::DeleteFileW(apiTo.c_str());
        }
    } else if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesW(apiTo.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(apiTo.c_str());
    }
    if (::CreateSymbolicLinkW(apiTo.c_str(), linkTarget.c_str(), flags)) {
        return {};
    }
    // Systems before Windows 10 1703 reject the unprivileged flag itself.
    if (::GetLastError() == ERROR_INVALID_PARAMETER &&
        ::CreateSymbolicLinkW(apiTo.c_str(), linkTarget.c_str(),
                              flags & ~static_cast<DWORD>(SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))) {
        return {};
    }
    return LastOsError(kCreateLink, to);
}

Result<FileFacts> InspectFile(std::string_view path, SourceLinks links) {
    const std::string name(path);
    win32::UniqueHandle handle;
    const Result<BY_HANDLE_FILE_INFORMATION> read =
        ReadHandleInformation(path, links != SourceLinks::Refuse, handle);
    if (!read) {
        return read.error();
    }
    const BY_HANDLE_FILE_INFORMATION& data = read.value();
    constexpr DWORD kNotAFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((data.dwFileAttributes & kNotAFile) != 0) {
        return OsErrorFromCode(ERROR_INVALID_PARAMETER, kInspectNotRegular, name);
    }
    FileFacts facts;
    facts.identity = IdentityOf(data);
    facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    facts.lastWriteTicks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    facts.attributes =
        data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    facts.lastWrite = SecondsOf(data.ftLastWriteTime);
    return facts;
}

Status MakeHardLink(std::string_view existing, std::string_view link) {
    if (auto fault = InjectedFault(FileStep::HardLink, kMakeHardLink, link)) {
        return *fault;
    }
    if (!::CreateHardLinkW(ApiPath(link).c_str(), ApiPath(existing).c_str(), nullptr)) {
        return LastOsError(kMakeHardLink, std::string(link));
    }
    return {};
}

Result<std::uint64_t> FreeSpaceOf(std::string_view folder) {
    if (auto fault = InjectedFault(FileStep::FreeSpace, kFreeSpace, folder)) {
        return *fault;
    }
    std::wstring api = ApiPath(folder);
    if (!api.empty() && api.back() != L'\\') {
        api += L'\\';  // a share's root is named with its separator
    }
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(api.c_str(), &available, nullptr, nullptr)) {
        return LastOsError(kFreeSpace, std::string(folder));
    }
    return static_cast<std::uint64_t>(available.QuadPart);
}

namespace {

// Deletes through the plain disposition where the system knows no other: a
// read-only file loses its attribute only for the moment of the request and
// gets it back through the same handle, so that other names of the same file
// keep it.
bool DeleteRestoringAttributes(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    const DWORD attributes = basic.FileAttributes;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    FILE_BASIC_INFO change{};  // zero times: left as they are
    if (readOnly) {
        change.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (change.FileAttributes == 0) {
            change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        }
        if (!::SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof change)) {
            return false;
        }
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool deleted =
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    const DWORD code = ::GetLastError();
    if (readOnly) {
        change.FileAttributes = attributes;
        // The deletion stands either way; the attribute matters only to other names.
        (void)::SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof change);
    }
    ::SetLastError(code);
    return deleted;
}

}  // namespace

Status RemoveFile(std::string_view path) {
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFile, path)) {
        return *fault;
    }
    win32::UniqueHandle handle(::CreateFileW(ApiPath(path).c_str(),
                                             DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        return LastOsError(kRemoveFile, std::string(path));
    }
    // Deleted at once (POSIX semantics) and without touching the read-only
    // attribute, where the system can; elsewhere through the plain disposition.
    FILE_DISPOSITION_INFO_EX disposition{kDispositionDelete | kDispositionPosixSemantics |
                                         kDispositionIgnoreReadOnly};
    if (::SetFileInformationByHandle(handle.get(), kFileDispositionInfoEx, &disposition,
                                     sizeof disposition)) {
        return {};
    }
    if (!DeleteRestoringAttributes(handle.get())) {
        return LastOsError(kRemoveFile, std::string(path));
    }
    return {};
}

Status RemoveLink(std::string_view path) {
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveLink, path)) {
        return *fault;
    }
    const std::wstring api = ApiPath(path);
    const DWORD attributes = ::GetFileAttributesW(api.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastOsError(kRemoveLink, std::string(path));
    }
    // A link to a folder (and a junction) is itself a folder entry.
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ::RemoveDirectoryW(api.c_str()) != 0
                                                                      : ::DeleteFileW(api.c_str()) != 0;
    if (!removed) {
        return LastOsError(kRemoveLink, std::string(path));
    }
    return {};
}

Status RemoveEmptyFolder(std::string_view path) {
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFolder, path)) {
        return *fault;
    }
    if (!::RemoveDirectoryW(ApiPath(path).c_str())) {
        return LastOsError(kRemoveFolder, std::string(path));
    }
    return {};
}

Status RenameEntry(std::string_view from, std::string_view to) {
    const std::string operation = RenameOperation(to);
    if (auto fault = InjectedFault(FileStep::Rename, operation, from)) {
        return *fault;
    }
    if (!::MoveFileExW(ApiPath(from).c_str(), ApiPath(to).c_str(), 0)) {
        return LastOsError(operation, std::string(from));
    }
    return {};
}

Status ClearReadOnly(std::string_view path) {
    const std::wstring api = ApiPath(path);
    const DWORD attributes = ::GetFileAttributesW(api.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastOsError(kAllowWriting, std::string(path));
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {};
    }
    DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (cleared == 0) {
        cleared = FILE_ATTRIBUTE_NORMAL;
    }
    if (!::SetFileAttributesW(api.c_str(), cleared)) {
        return LastOsError(kAllowWriting, std::string(path));
    }
    return {};
}

Status SetLastWriteTime(std::string_view path, TimeValue lastWrite) {
    const std::string name(path);
    win32::UniqueHandle handle(::CreateFileW(
        ApiPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        return LastOsError(kSetTime, name);
    }
    const auto ticks = static_cast<std::uint64_t>(lastWrite * kTicksPerSecond + kFileTimeTo1970);
    FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
    if (!::SetFileTime(handle.get(), nullptr, nullptr, &time)) {
        return LastOsError(kSetTime, name);
    }
    return {};
}

Status CheckReadable(std::string_view path) {
    const std::string name(path);
    const std::wstring apiPath = ApiPath(path);
    const DWORD attributes = ::GetFileAttributesW(apiPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastOsError("open for reading", name);
    }
    // A file is shared for reading only, as the copy opens its source: one that
    // another program holds open for writing is as unreadable here as for the
    // copy. Backup semantics let the same call open a folder for its listing.
    const DWORD share = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                            : FILE_SHARE_READ;
    win32::UniqueHandle handle(::CreateFileW(apiPath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        return LastOsError("open for reading", name);
    }
    return {};
}

bool IsAccessDenied(const OsError& error) {
    return error.code == ERROR_ACCESS_DENIED;
}

bool IsDestinationFull(const OsError& error) {
    return IsTargetFullCode(static_cast<DWORD>(error.code));
}

bool IsDataElsewhere(const OsError& error) {
    return error.code == ERROR_FILE_OFFLINE;
}

Status AppendToFile(std::string_view path, std::string_view bytes) {
    const std::string name(path);
    win32::UniqueHandle file(::CreateFileW(ApiPath(path).c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return LastOsError(kAppend, name);
    }
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1U << 30) ? (1U << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
            return LastOsError(kAppend, name);
        }
        bytes.remove_prefix(written);
    }
    if (!file.Close()) {
        return LastOsError(kAppend, name);
    }
    return {};
}

Result<std::uint64_t> SizeOfFile(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(ApiPath(path).c_str(), GetFileExInfoStandard, &data)) {
        return LastOsError(kInspect, std::string(path));
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace harukopier::platform
