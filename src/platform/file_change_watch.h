#pragma once
// Learning without a look at a file whether it may have changed: a change
// notification on the file's folder (inotify on Linux, ReadDirectoryChangesW on
// Windows), polled without blocking. Where no notification can be had, every
// poll says "may have changed" and the caller looks at the file as before.

#include <filesystem>
#include <memory>

namespace harukopier::platform {

class FileChangeWatch {
public:
    // Nothing is set up before the first poll.
    explicit FileChangeWatch(std::filesystem::path file);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // False only when the folder is watched and nothing has happened to the file
    // since the previous poll (on Windows: to anything in its folder), so that the
    // file is as the caller found it after that poll. True otherwise: at the first
    // poll, after a notification, while the folder does not exist, after the
    // folder was removed or renamed, and always where no notification can be had
    // (a network or FUSE folder, a file that is a symbolic link, no watch left).
    // A poll that answers true has armed the watch again first, so a change that
    // comes while the caller looks at the file is told at the next poll.
    bool MayHaveChanged();

    // Whether a notification is set up now (false: every poll answers true).
    bool watching() const { return m_mode == Mode::Watching; }

private:
    enum class Mode { NotStarted, Watching, Unavailable };
    struct Handles;  // per platform

    // Per platform: sets the notification up (Watching), or leaves it to the next
    // poll while the folder does not exist (NotStarted), or gives up (Unavailable).
    void Start();
    // Per platform, while Watching: whether a notification came; arms it again.
    bool Poll();

    Mode m_mode = Mode::NotStarted;
    std::filesystem::path m_file;
    std::unique_ptr<Handles> m_handles;
};

}  // namespace harukopier::platform
