#include <windows.h>

#include "platform/instance_guard.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace harukopier::platform {

// The named mutex, owned by this process while the guard lives.
struct InstanceGuard::Handle {
    win32::UniqueHandle mutex;
    ~Handle() {
        if (mutex.valid()) {
            ::ReleaseMutex(mutex.get());
        }
    }
};

InstanceGuard InstanceGuard::Acquire(std::string_view name, const std::filesystem::path& /*fallbackFolder*/) {
    const std::wstring wideName = win32::WideFromUtf8(name);
    ::SetLastError(ERROR_SUCCESS);  // only ERROR_ALREADY_EXISTS is meaningful below
    win32::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, wideName.c_str()));
    if (!mutex.valid()) {
        if (::GetLastError() == ERROR_ACCESS_DENIED) {
            // The mutex exists, made by a copy that runs with other rights (as
            // administrator), whose security lets this one not open it.
            return InstanceGuard(GuardState::HeldElsewhere, nullptr);
        }
        // Another object of that name (not a mutex): run unguarded.
        return InstanceGuard(GuardState::Unavailable, nullptr);
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // The handle refers to the other copy's mutex; we do not own it.
        return InstanceGuard(GuardState::HeldElsewhere, nullptr);
    }
    auto handle = std::make_unique<Handle>();
    handle->mutex = std::move(mutex);
    return InstanceGuard(GuardState::Acquired, std::move(handle));
}

InstanceGuard::InstanceGuard(GuardState state, std::unique_ptr<Handle> handle)
    : m_state(state), m_handle(std::move(handle)) {}

InstanceGuard::InstanceGuard(InstanceGuard&&) noexcept = default;
InstanceGuard& InstanceGuard::operator=(InstanceGuard&&) noexcept = default;
InstanceGuard::~InstanceGuard() = default;

}  // namespace harukopier::platform
