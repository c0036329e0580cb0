#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_change_watch.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

// What happens in the folder that concerns the file: its content, size, times and
// rights, and its coming and going by creation, removal or rename (the atomic
// replacement is a rename onto it). Removal, rename and unmounting of the folder
// itself end the watch.
constexpr std::uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kWatchEnded = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// File systems whose files can change without the local kernel seeing it (other
// machines, or a FUSE daemon's own back end): inotify would stay silent.
bool ChangesCanBypassThisKernel(const struct statfs& info) {
    constexpr std::uint32_t kRemote[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x65735546,  // FUSE (sshfs, rclone, virtiofs, ...)
        0x01021997,  // 9P (WSL, virtual machines)
        0x00C36400,  // Ceph
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x73757245,  // Coda
        0x564C,      // NCP
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
        0x0BD00BD0,  // Lustre
        0x786F4256,  // VirtualBox shared folder
    };
    const auto type = static_cast<std::uint32_t>(info.f_type);
    for (const std::uint32_t remote : kRemote) {
        if (type == remote) {
            return true;
        }
    }
    return false;
}

bool IsSymbolicLink(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// What one watch has been told since its last poll.
struct Subscription {
    int watch = -1;    // the folder's inotify watch
    std::string name;  // the file's name in it
    bool changed = false;
    bool ended = false;  // the folder was removed, renamed or unmounted
};

// One inotify instance for the whole process, shared by every watch and never
// closed: each instance counts against the user's limit (128 by default), and
// closing one that held watches makes the kernel wait for a grace period
// (milliseconds). Watches of folders stay until the folder goes; a folder that
// is watched again gets the same watch. Any thread may poll.
//
// A child made by fork() shares the parent's instance (one open file), and
// reading it would take the parent's events: the child gets an instance of its
// own, and every watch it inherited is set up again on it.
class Inotify {
public:
    static Inotify& Instance() {
        static Inotify instance;
        return instance;
    }

    bool valid() const { return m_fd.valid(); }

    // The folder's watch, or -1 with errno set.
    int AddWatch(const fs::path& folder) { return ::inotify_add_watch(m_fd.get(), folder.c_str(), kEvents); }

    void Subscribe(Subscription& subscription) {
        const std::lock_guard lock(m_mutex);
        m_subscriptions.push_back(&subscription);
    }

    void Unsubscribe(const Subscription& subscription) {
        const std::lock_guard lock(m_mutex);
        std::erase(m_subscriptions, &subscription);
    }

    struct Told {
        bool changed = false;
        bool ended = false;
    };

    // Hands every waiting event to the subscriptions it concerns, then takes
    // (and clears) what `subscription` was told.
    Told Collect(Subscription& subscription) {
        const std::lock_guard lock(m_mutex);
        Drain();
        return {std::exchange(subscription.changed, false), std::exchange(subscription.ended, false)};
    }

private:
    Inotify() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Held across fork() so that the child's copy of the state is whole.
        (void)::pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                               [] { Instance().BecomeOwnInstance(); });
    }

    void BecomeOwnInstance() {
        m_fd.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        TellAll(&Subscription::ended);
        m_mutex.unlock();
    }

    void Drain() {
        alignas(struct inotify_event) std::array<char, 4096> buffer{};
        while (true) {
            const ssize_t got = ::read(m_fd.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno != EAGAIN) {
                    TellAll(&Subscription::changed);  // cannot know: look at the files
                }
                return;
            }
            for (ssize_t at = 0; at < got;) {
                struct inotify_event event {};
                std::memcpy(&event, buffer.data() + at, sizeof event);
                const char* name = buffer.data() + at + sizeof event;
                at += static_cast<ssize_t>(sizeof event + event.len);
                Deliver(event, event.len > 0 ? std::string_view(name) : std::string_view());
            }
        }
    }

    void Deliver(const struct inotify_event& event, std::string_view name) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            TellAll(&Subscription::changed);  // events were lost
            return;
        }
        for (Subscription* subscription : m_subscriptions) {
            if (subscription->watch != event.wd) {
                continue;
            }
            if ((event.mask & kWatchEnded) != 0) {
                subscription->ended = true;
            } else if (name == subscription->name) {
                subscription->changed = true;
            }
        }
    }

    void TellAll(bool Subscription::*what) {
        for (Subscription* subscription : m_subscriptions) {
            subscription->*what = true;
        }
    }

    std::mutex m_mutex;
    posix::UniqueFd m_fd;
    std::vector<Subscription*> m_subscriptions;
};

}  // namespace

struct FileChangeWatch::Handles {
    Subscription subscription;
    bool subscribed = false;

    // The instance is made first, so that it outlives every watch, even one of
    // static storage.
    Handles() { (void)Inotify::Instance(); }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        if (subscribed) {
            Inotify::Instance().Unsubscribe(subscription);
        }
    }
};

FileChangeWatch::FileChangeWatch(fs::path file)
    : m_file(std::move(file)), m_handles(std::make_unique<Handles>()) {
    m_handles->subscription.name = m_file.filename().native();
}

FileChangeWatch::~FileChangeWatch() = default;

void FileChangeWatch::Start() {
    Handles& handles = *m_handles;
    Inotify& inotify = Inotify::Instance();
    if (handles.subscribed) {
        inotify.Unsubscribe(handles.subscription);
        handles.subscribed = false;
    }
    m_mode = Mode::NotStarted;
    if (!inotify.valid()) {
        m_mode = Mode::Unavailable;  // no instance left (fs.inotify.max_user_instances)
        return;
    }
    const fs::path folder = m_file.parent_path().empty() ? fs::path(".") : m_file.parent_path();
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            m_mode = Mode::Unavailable;
        }
        return;
    }
    if (ChangesCanBypassThisKernel(info)) {
        m_mode = Mode::Unavailable;
        return;
    }
    const int watch = inotify.AddWatch(folder);
    if (watch < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            m_mode = Mode::Unavailable;  // no watch left (fs.inotify.max_user_watches), or no right to read
        }
        return;
    }
    // After the watch is set, so that a link made later is seen as a change.
    if (IsSymbolicLink(m_file)) {
        m_mode = Mode::Unavailable;  // its content lives in another folder
        return;
    }
    handles.subscription.watch = watch;
    handles.subscription.changed = false;
    handles.subscription.ended = false;
    inotify.Subscribe(handles.subscription);
    handles.subscribed = true;
    m_mode = Mode::Watching;
}

bool FileChangeWatch::Poll() {
    const Inotify::Told told = Inotify::Instance().Collect(m_handles->subscription);
    if (told.ended) {
        Start();  // a new watch on the folder's path
        return true;
    }
    if (told.changed && IsSymbolicLink(m_file)) {
        Start();  // replaced by a link: given up
    }
    return told.changed;
}

}  // namespace harukopier::platform
