#include <windows.h>

#include <array>
#include <string>

#include "platform/file_change_watch.h"
#include "unique_handle.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

// Entries coming and going (the atomic replacement is a rename), and their
// content, size, attributes and rights. The names that come with a notification
// are not looked at (Windows may give a file's short name instead of its long
// one): a change of any entry in the folder (the run log beside the settings
// file) makes the caller look at the file.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_SECURITY;

// A folder on another machine: its files can change without this one being told.
bool IsRemote(const fs::path& folder) {
    std::wstring root(MAX_PATH + 1, L'\0');
    if (!::GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return folder.native().rfind(L"\\\\", 0) == 0;  // a UNC path, to be safe
    }
    return ::GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

}  // namespace

// The folder opened for overlapped reads of its changes, with one read pending.
// The system completes the read by writing the OVERLAPPED in this process's
// memory, so a poll only looks at memory: no system call while nothing changes.
struct FileChangeWatch::Handles {
    win32::UniqueHandle folder;
    OVERLAPPED pending{};
    std::array<DWORD, 256> buffer{};  // what changed; its content is not needed

    bool Completed() const {
        // Written by the system outside this program's control flow.
        return *static_cast<const volatile ULONG_PTR*>(&pending.Internal) != STATUS_PENDING;
    }

    bool Arm() {
        pending = OVERLAPPED{};
        return ::ReadDirectoryChangesW(folder.get(), buffer.data(), static_cast<DWORD>(sizeof buffer), FALSE,
                                       kChanges, nullptr, &pending, nullptr) != 0;
    }

    // Ends a pending read before its buffer and folder handle go.
    void Close() {
        if (folder.valid() && !Completed()) {
            ::CancelIoEx(folder.get(), &pending);
            DWORD transferred = 0;
            (void)::GetOverlappedResult(folder.get(), &pending, &transferred, TRUE);
        }
        folder.Reset();
    }

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() { Close(); }
};

FileChangeWatch::FileChangeWatch(fs::path file)
    : m_file(std::move(file)), m_handles(std::make_unique<Handles>()) {}

FileChangeWatch::~FileChangeWatch() = default;

void FileChangeWatch::Start() {
    Handles& handles = *m_handles;
    handles.Close();
    const fs::path folder = m_file.parent_path().empty() ? fs::path(L".") : m_file.parent_path();
    m_mode = Mode::NotStarted;
    // Others may still rename and remove the folder: a removal ends the read,
    // and the watch is set up again on the folder's path.
    const HANDLE opened = ::CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // No folder yet, or one on its way out (removed while another program
        // still has it open): tried again at the next poll.
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND && code != ERROR_DIRECTORY &&
            code != ERROR_ACCESS_DENIED) {
            m_mode = Mode::Unavailable;
        }
        return;
    }
    handles.folder.Reset(opened);
    if (IsRemote(folder) || !handles.Arm()) {
        handles.Close();
        m_mode = Mode::Unavailable;
        return;
    }
    m_mode = Mode::Watching;
}

bool FileChangeWatch::Poll() {
    if (!m_handles->Completed()) {
        return false;
    }
    // Something changed, the notes overflowed, or the read ended (its folder was
    // removed). Set up anew on the folder's path before the caller looks at the
    // file, so that the watch is on the folder that is there now.
    Start();
    return true;
}

}  // namespace harukopier::platform
