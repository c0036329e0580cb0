/*
 * Carries out the file operations on UTF-8 paths: inspecting, creating, linking, renaming,
 * removing and appending. Paths pass through ApiPath on their way to the system, and a failure
 * comes back as an OsError made from the thread's last error, so that error has to be read before
 * another API call replaces it. Steps that create, link, rename or remove ask InjectedFault first
 * and return its fault without touching the disk. File copies are handed on to CopyFileBetween on
 * two open folders. The Is... functions near the end sort error codes, so that callers need not
 * know the Windows values.
 */
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_api.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace {

using win32::ApiPath;
using win32::kFileTimeTo1970;
using win32::kTicksPerSecond;

// The extended delete disposition of Windows 10 1607 and later, which the
// headers declare only for builds aimed at that version.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
// RemoveFile joins these three into one request, 0x1 | 0x2 | 0x10 = 0x13.
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

// The symbolic-link reparse data (the layout of REPARSE_DATA_BUFFER, which
// lives in the driver headers).
struct SymbolicLinkReparseData {
    // The fields add up to 20 bytes without padding (4 + 6 x 2 + 4), so the start of the returned
    // buffer can be copied straight over the struct. Adding or reordering a field would shift the
    // path text that ReadLinkTarget looks for behind it.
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

using namespace operation_names;

#ifndef ERROR_FILE_OFFLINE
#define ERROR_FILE_OFFLINE 4350L
#endif

bool IsTargetFullCode(DWORD code) {
    // A write-protected target and a used-up quota count as full too: in each case the target
    // takes no more data.
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == ERROR_WRITE_PROTECT ||
           code == ERROR_NOT_ENOUGH_QUOTA;
}

Result<EntryInfo> Inspect(std::string_view path, bool followLinks) {
    const std::string name(path);
    // The handle closes itself on each of the returns below. Without `followLinks` it stands for
    // the link, so the kind, times and identity are the link's own and a link whose target is gone
    // can still be inspected.
    win32::UniqueHandle handle(win32::OpenForAttributes(path, followLinks));
    if (!handle.valid()) {
        return LastOsError(kInspect, name);
    }
    const auto facts = win32::FactsOfHandle(handle.get(), name);
    if (!facts) {
        return facts.error();
    }
    EntryInfo info;
    info.kind = facts.value().kind;
    info.lastWrite = facts.value().lastWrite;
    info.lastChange = facts.value().lastChange;
    info.identity = facts.value().identity;
    return info;
}

// The folder holding `path` and the entry's name in it.
std::pair<std::string, std::string> SplitPath(std::string_view path) {
    // The name is cut off at the folder's length, so the folder text has to be a leading part of
    // `path`.
    const std::string folder = FolderWithSeparator(path);
    return {folder, std::string(path.substr(folder.size()))};
}

// The target text of a symbolic link and whether it is relative; junctions
// and other reparse points are refused.
Result<std::pair<std::wstring, bool>> ReadLinkTarget(const std::string& name, const std::wstring& apiPath) {
    // Opened as a reparse point, so that the link itself answers and not what it leads to.
    // Attribute access is enough to read the reparse data.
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
    // Fewer than 20 bytes cannot fill the header, and its fields would be read from bytes the
    // system did not write.
    if (returned < sizeof header) {
        return OsErrorFromCode(ERROR_INVALID_DATA, kReadLink, name);
    }
    std::memcpy(&header, buffer.data(), sizeof header);
    if (header.reparseTag != IO_REPARSE_TAG_SYMLINK) {
        return OsErrorFromCode(ERROR_NOT_SUPPORTED, "リンクの作成（ジャンクションは作り直しません）", name);
    }
    const std::size_t pathStart = sizeof header;
    auto text = [&](USHORT offset, USHORT length) -> std::wstring {
        // Offsets and lengths are in bytes and count from the end of the header. The limit is what
        // the system returned, not the size of the buffer: with 60 bytes returned, offset 0 and
        // length 40 just fit (20 + 0 + 40), while length 42 gives an empty text.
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

}  // namespace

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
    // Saved at once, because the attribute query below can replace the last error.
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
        // A folder that is already there counts as created, so the call can be repeated. A file,
        // or an entry with a reparse point such as a link or junction, keeps the error: going on
        // would put the contents somewhere else than under a real folder.
        const DWORD attributes = ::GetFileAttributesW(api.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            return {};
        }
    }
    return OsErrorFromCode(static_cast<int>(code), kCreateFolder, std::string(path));
}

Result<FileFacts> CopyRegularFile(std::string_view source, std::string_view target, SourceLinks links) {
    const auto [fromFolder, fromName] = SplitPath(source);
    const auto [toFolder, toName] = SplitPath(target);
    // Both folders are opened before the copy begins. A failure keeps the system's code but is
    // reported under the file's own path and step, since the caller asked for a file and not for
    // its folder.
    auto from = OpenFolder::Open(fromFolder);
    if (!from) {
        return OsErrorFromCode(from.error().code, kReadSource, std::string(source));
    }
    auto to = OpenFolder::Open(toFolder);
    if (!to) {
        return OsErrorFromCode(to.error().code, kCreateTarget, std::string(target));
    }
    CopyOptions options;
    options.links = links;
    return CopyFileBetween(from.value(), fromName, to.value(), toName, options);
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
    // These are the attributes of the link itself. Windows has separate links for files and
    // folders and does not work out the type from the target, so the new link takes it over from
    // the old one, even when the target is missing.
    const DWORD sourceAttributes = ::GetFileAttributesW(apiFrom.c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    }
    // The text is passed on unchanged, so a relative target is resolved from the new link's folder
    // from now on.
    const std::wstring& linkTarget = link.value().first;
    if (auto fault = InjectedFault(FileStep::CreateLink, kCreateLink, to)) {
        return *fault;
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
    // If the second attempt ran, this is its error; otherwise it is still that of the first.
    return LastOsError(kCreateLink, to);
}

Result<FileFacts> InspectFile(std::string_view path, SourceLinks links) {
    const std::string name(path);
    // With SourceLinks::Follow the facts are those of the file behind a link. Otherwise a link is
    // seen as a link and refused below as not regular.
    win32::UniqueHandle handle(win32::OpenForAttributes(path, links == SourceLinks::Follow));
    if (!handle.valid()) {
        return LastOsError(kInspect, name);
    }
    auto facts = win32::FactsOfHandle(handle.get(), name);
    if (!facts) {
        return facts.error();
    }
    // Reparse points that are no links (cloud and deduplicated files) are files.
    if (facts.value().kind != EntryKind::File) {
        return OsErrorFromCode(ERROR_INVALID_PARAMETER, kInspectNotRegular, name);
    }
    return facts;
}

Status MakeHardLink(std::string_view existing, std::string_view link) {
    if (auto fault = InjectedFault(FileStep::HardLink, kMakeHardLink, link)) {
        return *fault;
    }
    // CreateHardLinkW takes the new name first and the existing file second, the reverse of this
    // function's parameters. It fails if the new name is taken or lies on another volume.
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
    // This output is the space open to the calling user, so a quota can make it smaller than the
    // free space of the volume.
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
        // Attributes 0x21 become 0x20. Read-only alone, 0x1, would become 0, which the call takes
        // as "leave unchanged", so FILE_ATTRIBUTE_NORMAL is written in its place.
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
    // Taken before the attribute is put back, as that call may change the last error; it is set
    // again at the end so that RemoveFile reports why the deletion failed.
    const DWORD code = ::GetLastError();
    if (readOnly) {
        // Also done when the deletion failed, so that a file that stays keeps its read-only
        // attribute.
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
    // Opening the reparse point makes a link lose itself and not its target. Without backup
    // semantics a folder cannot be opened, so this removes no folders. The right to write
    // attributes is there for DeleteRestoringAttributes.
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
    // Tried after any failure of the extended request, not just on systems that do not know it.
    // The error reported is then the one from this second way.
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
    // Only the folder attribute is looked at, to choose the call that fits. The caller has to know
    // that `path` is a link: a plain file or an empty folder would be removed as well.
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
    // The system refuses a folder that still has entries, so nothing needs to be counted first,
    // and an entry that arrives at the last moment is not lost.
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
    // No flags: an existing `to` is not replaced but makes the call fail, and a file is not moved
    // to another volume by copying it.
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
    // Nothing to do for a writable entry. One with a reparse point is left as it is, and that is a
    // success too.
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {};
    }
    DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // Read-only was the only attribute. FILE_ATTRIBUTE_NORMAL is the value that stands for none.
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
    // Works for folders through backup semantics, and for a link sets the time of the link itself.
    win32::UniqueHandle handle(::CreateFileW(
        ApiPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        return LastOsError(kSetTime, name);
    }
    // The reverse of SecondsOfTicks: 0 gives 116444736000000000, and 1 gives 10000000 more. The
    // two halves of the sum then fill the FILETIME. Creation and access times are passed as null
    // and stay as they are.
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
    // Opening is the whole test: no data is read, and the handle closes on return.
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

bool IsEntryRefused(const OsError& error) {
    // These codes speak of one entry, its name, its size or a name already in use, and not of the
    // target as a whole.
    switch (static_cast<DWORD>(error.code)) {
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_FILE_TOO_LARGE:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return true;
        default:
            return false;
    }
}

bool IsNameTaken(const OsError& error) {
    // Both codes are also among those of IsEntryRefused, so a caller that treats a taken name
    // differently has to ask this first.
    return error.code == ERROR_FILE_EXISTS || error.code == ERROR_ALREADY_EXISTS;
}

bool IsCopyStopped(const OsError& error) {
    // CopyFileExW fails with this code when its progress routine returns PROGRESS_CANCEL.
    // OnCopyProgress does so for a listener's stop and for a failed flush alike; the latter leaves
    // its code in flushError.
    return error.code == ERROR_REQUEST_ABORTED;
}

bool IsDataElsewhere(const OsError& error) {
    return error.code == ERROR_FILE_OFFLINE;
}

Status AppendToFile(std::string_view path, std::string_view bytes) {
    const std::string name(path);
    // With append access alone each write goes to the current end of the file, also when another
    // program has added to it meanwhile. A missing file is created, even if `bytes` is empty.
    win32::UniqueHandle file(::CreateFileW(ApiPath(path).c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return LastOsError(kAppend, name);
    }
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so long data goes out in pieces of at most 1 GiB: 2.5
        // GiB take 1, 1 and 0.5. If a later piece fails, the earlier ones stay in the file.
        const DWORD chunk = bytes.size() > (1U << 30) ? (1U << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
            return LastOsError(kAppend, name);
        }
        bytes.remove_prefix(written);
    }
    // Closed by hand because an error at closing still has to reach the caller, which a destructor
    // could not report.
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
    // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301. The cast comes before
    // the shift, as 32 bits have no room for it.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace harukopier::platform
