/*
 * Holds a per-thread injector pointer that scopes swap and file operations consult.
 */
#include "platform/file_faults.h"

#include <string>

namespace harukopier::platform {

namespace {

thread_local FaultInjector* t_injector = nullptr;

}  // namespace

ScopedFaultInjector::ScopedFaultInjector(FaultInjector& injector) : m_previous(t_injector) {
    // Only the address is kept, so the injector must outlive this scope.
    t_injector = &injector;
}

ScopedFaultInjector::~ScopedFaultInjector() {
    // Nested scopes must end in reverse order on their own thread, or a stale pointer returns.
    t_injector = m_previous;
}

bool FaultsInjected() {
    return t_injector != nullptr;
}

std::optional<OsError> InjectedFault(FileStep step, std::string_view operation, std::string_view path) {
    if (t_injector == nullptr) {
        return std::nullopt;
    }
    const int code = t_injector->FaultFor(step, path);
    if (code == 0) {
        return std::nullopt;
    }
    return OsErrorFromCode(code, std::string(operation), std::string(path));
}

}  // namespace harukopier::platform
