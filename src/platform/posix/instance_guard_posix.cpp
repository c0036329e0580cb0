#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/instance_guard.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

// The open lock file; closing it drops the flock. The kernel drops it too when
// the process dies, so a crashed copy never blocks the next start.
struct InstanceGuard::Handle {
    posix::UniqueFd lockFile;
};

namespace {

// $XDG_RUNTIME_DIR when it names an existing absolute folder, else the fallback.
fs::path LockFolder(const fs::path& fallbackFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::error_code ec;
        if (fs::is_directory(runtime, ec)) {
            return runtime;
        }
    }
    return fallbackFolder;
}

}  // namespace

InstanceGuard InstanceGuard::Acquire(std::string_view name, const fs::path& fallbackFolder) {
    const fs::path lockPath = LockFolder(fallbackFolder) / (std::string(name) + ".lock");
    posix::UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return InstanceGuard(GuardState::Unavailable, nullptr);
    }
    // flock belongs to the open file description: a second open of the same
    // file, even in this process, conflicts with it.
    int result = 0;
    do {
        result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return InstanceGuard(errno == EWOULDBLOCK ? GuardState::HeldElsewhere : GuardState::Unavailable,
                             nullptr);
    }
    return InstanceGuard(GuardState::Acquired, std::make_unique<Handle>(Handle{std::move(fd)}));
}

InstanceGuard::InstanceGuard(GuardState state, std::unique_ptr<Handle> handle)
    : m_state(state), m_handle(std::move(handle)) {}

InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;
InstanceGuard::~InstanceGuard() = default;

}  // namespace harukopier::platform
