#pragma once
// One running copy of the program per user session. Windows: the named mutex
// "harbor_lights"; Linux: flock on $XDG_RUNTIME_DIR/harbor_lights.lock (or the
// fallback folder), which the kernel releases if the process dies.

#include <filesystem>
#include <memory>
#include <string_view>

namespace harukopier::platform {

enum class GuardState {
    Acquired,       // this process is the only copy
    HeldElsewhere,  // another copy runs: end at once
    Unavailable,    // the guard could not be created; run unguarded
};

class InstanceGuard {
public:
    // Tries to take the guard `name`; `fallbackFolder` holds the lock file where
    // the platform has no runtime folder.
    static InstanceGuard Acquire(std::string_view name, const std::filesystem::path& fallbackFolder);

    InstanceGuard(InstanceGuard&&) noexcept;
    InstanceGuard& operator=(InstanceGuard&&) noexcept;
    ~InstanceGuard();  // releases the guard

    GuardState state() const { return m_state; }

private:
    struct Handle;
    InstanceGuard(GuardState state, std::unique_ptr<Handle> handle);
    GuardState m_state;
    std::unique_ptr<Handle> m_handle;
};

}  // namespace harukopier::platform
