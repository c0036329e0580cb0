#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "copy_progress.h"
#include "file_api.h"
#include "platform/file_faults.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace {

using namespace operation_names;
using win32::ApiPath;

HANDLE Handle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr): the handle kept as a number
}

// Opens a folder for listing its entries (following links only when asked).
HANDLE OpenForListing(std::string_view path, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    return ::CreateFileW(ApiPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         flags, nullptr);
}

// One enumeration of the open folder: every entry with its times, size,
// attributes, reparse tag and file id, without a handle per entry.
Result<std::vector<FolderEntry>> EnumerateFolder(HANDLE folder, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION own{};
    if (!::GetFileInformationByHandle(folder, &own)) {
        return LastOsError(kListFolder, path);
    }
    std::vector<FolderEntry> entries;
    // 64 KiB holds a few hundred entries per call; DWORD-aligned as the call wants.
    std::vector<DWORD> buffer(std::size_t{16} * 1024);
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    while (true) {
        if (!::GetFileInformationByHandleEx(folder, request, buffer.data(),
                                            static_cast<DWORD>(buffer.size() * sizeof(DWORD)))) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_NO_MORE_FILES) {
                break;
            }
            return OsErrorFromCode(static_cast<int>(code), kListFolder, path);
        }
        request = FileIdBothDirectoryInfo;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        std::size_t offset = 0;
        while (true) {
            FILE_ID_BOTH_DIR_INFO info{};
            std::memcpy(&info, bytes + offset, offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            std::wstring name(info.FileNameLength / sizeof(wchar_t), L'\0');
            std::memcpy(name.data(), bytes + offset + offsetof(FILE_ID_BOTH_DIR_INFO, FileName),
                        info.FileNameLength);
            FolderEntry entry;
            entry.name = win32::Utf8FromWide(name);
            // For a reparse point the EA size field holds its tag.
            const DWORD tag = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info.EaSize : 0;
            entry.kind = win32::KindOf(info.FileAttributes, tag);
            if (!entry.IsDots()) {
                FileFacts& facts = entry.facts;
                facts.kind = entry.kind;
                facts.identity = {own.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.FileId.QuadPart)};
                facts.size =
                    entry.kind == EntryKind::File ? static_cast<std::uint64_t>(info.EndOfFile.QuadPart) : 0;
                facts.lastWriteTicks = info.LastWriteTime.QuadPart;
                facts.lastWrite = win32::SecondsOfTicks(info.LastWriteTime.QuadPart);
                facts.lastChange = win32::SecondsOfTicks(info.ChangeTime.QuadPart);
                facts.attributes = win32::ComparedAttributes(info.FileAttributes);
                facts.dataElsewhere = win32::IsDataElsewhereAttributes(info.FileAttributes);
            }
            entries.push_back(std::move(entry));
            if (info.NextEntryOffset == 0) {
                break;
            }
            offset += info.NextEntryOffset;
        }
    }
    return entries;
}

// The error of a failed copy call, naming the side that failed: the copy call
// gives one code for both, so a source that cannot be opened for reading now
// is taken for the cause, and otherwise the target.
OsError CopyFailure(DWORD code, const std::string& from, const std::string& to, const std::wstring& apiFrom) {
    OsError asTarget = OsErrorFromCode(static_cast<int>(code), kWriteTarget, to);
    if (IsDestinationFull(asTarget) || IsEntryRefused(asTarget)) {
        return asTarget;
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
    return asTarget;
}

// Flushes a finished copy that the progress routine did not (an empty file,
// or a copy call that reports no progress): opened for writing, which a
// read-only copy allows only while its attribute is off.
DWORD FlushFinishedCopy(const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly &&
        !::SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        return ::GetLastError();
    }
    DWORD error = 0;
    {
        win32::UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() || !::FlushFileBuffers(file.get())) {
            error = ::GetLastError();
        }
    }
    if (readOnly && !::SetFileAttributesW(target.c_str(), attributes) && error == 0) {
        error = ::GetLastError();
    }
    return error;
}

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(std::exchange(other.m_handle, -1)), m_volume(other.m_volume) {
    other.m_path.clear();
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (m_handle != -1) {
            ::CloseHandle(Handle(m_handle));
        }
        m_path = std::move(other.m_path);
        other.m_path.clear();
        m_handle = std::exchange(other.m_handle, -1);
        m_volume = other.m_volume;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (m_handle != -1) {
        ::CloseHandle(Handle(m_handle));
    }
}

namespace {

// Opens a folder for listing and checks that it is one; the handle is given up
// to the OpenFolder that keeps it.
Result<HANDLE> OpenFolderHandle(const std::string& path, bool followLinks) {
    if (auto fault = InjectedFault(FileStep::ListFolder, kOpenFolder, path)) {
        return *fault;
    }
    win32::UniqueHandle handle(OpenForListing(path, followLinks));
    if (!handle.valid()) {
        return LastOsError(kOpenFolder, path);
    }
    const auto facts = win32::FactsOfHandle(handle.get(), path);
    if (!facts) {
        return facts.error();
    }
    if (facts.value().kind != EntryKind::Folder) {
        return OsErrorFromCode(ERROR_DIRECTORY, kOpenFolder, path);
    }
    return handle.Release();
}

}  // namespace

Result<OpenFolder> OpenFolder::Open(std::string_view path) {
    std::string name(path);
    auto handle = OpenFolderHandle(name, true);
    if (!handle) {
        return handle.error();
    }
    return OpenFolder(std::move(name), reinterpret_cast<std::intptr_t>(handle.value()));
}

std::string OpenFolder::PathOf(std::string_view name) const {
    return JoinPath(m_path, name);
}

Result<OpenFolder> OpenFolder::OpenChild(std::string_view name) const {
    std::string path = PathOf(name);
    auto handle = OpenFolderHandle(path, false);
    if (!handle) {
        return handle.error();
    }
    return OpenFolder(std::move(path), reinterpret_cast<std::intptr_t>(handle.value()));
}

Result<OpenFolder> OpenFolder::CreateChild(std::string_view name) const {
    const std::string path = PathOf(name);
    if (auto fault = InjectedFault(FileStep::CreateFolder, kCreateFolder, path)) {
        return *fault;
    }
    if (!::CreateDirectoryW(ApiPath(path).c_str(), nullptr)) {
        return LastOsError(kCreateFolder, path);
    }
    return OpenChild(name);
}

Result<std::vector<FolderEntry>> OpenFolder::List() const {
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, m_path)) {
        return *fault;
    }
    return EnumerateFolder(Handle(m_handle), m_path);
}

Result<FileFacts> OpenFolder::Inspect(std::string_view name) const {
    const std::string path = PathOf(name);
    win32::UniqueHandle handle(win32::OpenForAttributes(path, false));
    if (!handle.valid()) {
        return LastOsError(kInspect, path);
    }
    return win32::FactsOfHandle(handle.get(), path);
}

bool OpenFolder::StillAtItsPath() const {
    const auto open = win32::FactsOfHandle(Handle(m_handle), m_path);
    win32::UniqueHandle named(win32::OpenForAttributes(m_path, true));
    if (!open || !named.valid()) {
        return false;
    }
    const auto now = win32::FactsOfHandle(named.get(), m_path);
    return now && now.value().identity == open.value().identity;
}

Status OpenFolder::Sync() const {
    if (auto fault = InjectedFault(FileStep::Flush, kFlushTarget, m_path)) {
        return *fault;
    }
    // NTFS journals a folder's entries with the files flushed into it; a folder
    // handle may be flushed only where the volume allows it.
    win32::UniqueHandle handle(::CreateFileW(ApiPath(m_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.valid() && !::FlushFileBuffers(handle.get())) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_INVALID_FUNCTION && code != ERROR_ACCESS_DENIED && code != ERROR_NOT_SUPPORTED) {
            return OsErrorFromCode(static_cast<int>(code), kFlushTarget, m_path);
        }
    }
    return {};
}

Result<FileFacts> CopyFileBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                                  std::string_view targetName, const CopyOptions& options) {
    const std::string source = from.PathOf(name);
    const std::string target = to.PathOf(targetName);
    if (auto fault = InjectedFault(FileStep::ReadSource, kReadSource, source)) {
        return *fault;
    }
    const std::wstring apiFrom = ApiPath(source);
    const std::wstring apiTo = ApiPath(target);
    // The facts as the copy begins; a listed link is followed when asked.
    win32::UniqueHandle own(win32::OpenForAttributes(source, false));
    if (!own.valid()) {
        return LastOsError(kReadSource, source);
    }
    auto facts = win32::FactsOfHandle(own.get(), source);
    if (!facts) {
        return OsErrorFromCode(facts.error().code, kReadSource, source);
    }
    if (facts.value().kind == EntryKind::Link) {
        if (options.links == SourceLinks::Refuse) {
            return OsErrorFromCode(ERROR_DIRECTORY, "コピー（リンクはたどりません）", source);
        }
        win32::UniqueHandle followed(win32::OpenForAttributes(source, true));
        if (!followed.valid()) {
            return LastOsError(kReadSource, source);
        }
        facts = win32::FactsOfHandle(followed.get(), source);
        if (!facts) {
            return OsErrorFromCode(facts.error().code, kReadSource, source);
        }
    }
    if (facts.value().kind != EntryKind::File) {
        return OsErrorFromCode(ERROR_DIRECTORY, kCopyNotRegular, source);
    }
    if (facts.value().dataElsewhere) {
        // Reading it would fetch it first (or fail when offline): left alone.
        return OsErrorFromCode(ERROR_FILE_OFFLINE, kReadSource, source);
    }
    if (auto fault = InjectedFault(FileStep::WriteTarget, kWriteTarget, target)) {
        return *fault;
    }
    win32::CopyWatch watch{options.listener, options.flush, false, 0};
    // Never over an existing entry: in a fresh folder that is another name
    // that differs only in case.
    if (::CopyFileExW(apiFrom.c_str(), apiTo.c_str(), &win32::OnCopyProgress, &watch, nullptr,
                      COPY_FILE_FAIL_IF_EXISTS)) {
        if (options.flush && !watch.flushed) {
            if (const DWORD error = FlushFinishedCopy(apiTo); error != 0) {
                (void)::DeleteFileW(apiTo.c_str());
                return OsErrorFromCode(static_cast<int>(error), kFlushTarget, target);
            }
        }
        return facts;
    }
    const DWORD code = ::GetLastError();
    if (watch.flushError != 0) {
        return OsErrorFromCode(static_cast<int>(watch.flushError), kFlushTarget, target);
    }
    if (code == ERROR_REQUEST_ABORTED) {
        return OsErrorFromCode(static_cast<int>(code), kCopyStopped, source);
    }
    return CopyFailure(code, source, target, apiFrom);
}

Status LinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                   std::string_view linkName) {
    return MakeHardLink(from.PathOf(name), to.PathOf(linkName));
}

Status RecreateLinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                           std::string_view linkName) {
    return RecreateLink(from.PathOf(name), to.PathOf(linkName));
}

FlushWay FlushWayFor(const OpenFolder& /*destination*/) {
    // Each file is flushed through the handle that wrote it; opening every
    // file again afterwards would cost a second pass over a share.
    return FlushWay::EachFile;
}

Status FlushTree(const OpenFolder& folder) {
    return OsErrorFromCode(ERROR_NOT_SUPPORTED, kFlushTarget, folder.path());
}

Status FlushCopy(const OpenFolder& folder, std::uint64_t /*bytesWritten*/) {
    return FlushTree(folder);
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail /*detail*/) {
    const std::string path(folder);
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, path)) {
        return *fault;
    }
    win32::UniqueHandle handle(OpenForListing(path, true));
    if (!handle.valid()) {
        return LastOsError(kListFolder, path);
    }
    // The enumeration reports every fact anyway: the detail costs nothing more.
    return EnumerateFolder(handle.get(), path);
}

}  // namespace harukopier::platform
