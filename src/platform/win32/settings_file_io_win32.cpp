/*
 * Reads a whole file, stamps it by size and write time, and replaces its content through a
 * temporary file in the same folder. The temporary file is written, flushed and closed before it
 * is renamed over the target, so a failure in an earlier step leaves the target's old content in
 * place. Reading and replacing report failures as an OsError, while a stamp that can't be taken is
 * an empty optional.
 */
#include <windows.h>

#include <atomic>
#include <climits>
#include <string>

#include "platform/path_text.h"
#include "platform/settings_file_io.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

// FILETIME counts 100 ns steps since 1601-01-01; the stamp uses ns since 1970.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000;

// Attributes that the replacement takes over from the old file. Read-only is
// not among them: a read-only target is refused before anything is written.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// WriteFile takes a DWORD length, so long data goes out in pieces of at most 1 GiB: 2.5 GiB goes
// as 1, 1 and 0.5. Only the count really written is dropped, which also covers a short write.
// Empty input succeeds without a call.
bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1U << 30) ? (1U << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

std::wstring TemporaryPrefixFor(const fs::path& file) {
    return file.filename().native() + L".tmp-";
}

// A new, unused name beside the target: "<name>.tmp-<process>-<counter>".
std::wstring TemporaryPathFor(const fs::path& file) {
    // Atomic, so two threads that build a name in the same tick still get different numbers; the
    // process id keeps other running processes apart.
    static std::atomic<unsigned> counter{0};
    return (file.parent_path() / TemporaryPrefixFor(file)).native() +
           std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64()) + L"-" +
           std::to_wstring(counter++);
}

}  // namespace

std::optional<FileStamp> StampOf(const fs::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    const auto size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    // One second past 1970 is 116444736010000000 ticks: the difference of 10000000, times 100,
    // gives 1000000000 ns.
    return FileStamp{size, (ticks - kFileTimeTo1970) * 100};
}

Result<std::string> ReadWholeFile(const fs::path& file) {
    const std::string name = Utf8FromPath(file);
    win32::UniqueHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        return LastOsError("open", name);
    }
    std::string bytes;
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
            return LastOsError("read", name);
        }
        // A successful read of zero bytes marks the end of the file; an empty file gives an empty
        // string.
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

Status ReplaceFileAtomically(const fs::path& file, std::string_view bytes) {
    const std::string name = Utf8FromPath(file);
    const DWORD oldAttributes = ::GetFileAttributesW(file.c_str());
    // Only a missing file is fine here, as it will be created. A missing parent folder gives
    // ERROR_PATH_NOT_FOUND and ends the call.
    if (oldAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            return OsErrorFromCode(static_cast<int>(code), "examine", name);
        }
    } else if ((oldAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        // A folder cannot be replaced by a file, and a read-only file is the
        // user's "do not change": refuse before writing.
        return OsErrorFromCode(ERROR_ACCESS_DENIED, "replace", name);
    }
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is used just when no kept attribute is
    // set.
    const DWORD newAttributes =
        oldAttributes == INVALID_FILE_ATTRIBUTES
            ? FILE_ATTRIBUTE_NORMAL
            : ((oldAttributes & kKeptAttributes) != 0 ? oldAttributes & kKeptAttributes
                                                      : FILE_ATTRIBUTE_NORMAL);

    const std::wstring temporary = TemporaryPathFor(file);
    win32::UniqueHandle handle(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, newAttributes, nullptr));
    if (!handle.valid()) {
        return LastOsError("create temporary file for", name);
    }
    // The code is read first because closing and deleting may overwrite it. The handle is closed
    // before the delete, since it was opened without sharing.
    auto fail = [&](const char* operation) {
        const DWORD code = ::GetLastError();
        handle.Reset();
        ::DeleteFileW(temporary.c_str());
        return Status(OsErrorFromCode(static_cast<int>(code), operation, name));
    };
    if (!WriteAll(handle.get(), bytes)) {
        return fail("write");
    }
    if (!::FlushFileBuffers(handle.get())) {
        return fail("flush");
    }
    // The file must be closed before the rename: its handle shares nothing, so the move would be
    // refused while it is open.
    if (!handle.Close()) {
        return fail("close");
    }
    if (!::MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail("replace");
    }
    return Status::Ok();
}

}  // namespace harukopier::platform
