#pragma once
// A seam for faults of the file system. While an injector is installed on a
// thread, the file operations of that thread ask it first and fail with the
// OS error code it names, as if the OS had refused: a full disk or a refused
// access can then be shown on demand, on every platform alike. The program
// itself never installs one.

#include <optional>
#include <string_view>

#include "platform/result.h"

namespace harukopier::platform {

// The steps of the file operations at which a fault can be injected.
enum class FileStep {
    ListFolder,    // listing a folder (path: the folder)
    CreateFolder,  // creating a folder (path: the new folder)
    ReadSource,    // opening or reading the source of a file copy (path: the source)
    WriteTarget,   // creating or writing the target of a file copy (path: the target)
    CreateLink,    // creating a link (path: the new link)
    Rename,        // renaming an entry (path: its old name)
    Remove,        // deleting a file, a link or an empty folder (path: the entry)
    HardLink,      // making a second name of a file (path: the new name)
    FreeSpace,     // reading the free space of a volume (path: the folder asked about)
    Flush,         // putting written data on the disk (path: the file, folder or volume's folder)
};

class FaultInjector {
public:
    virtual ~FaultInjector() = default;
    // The OS error code (errno / GetLastError) with which `step` on `path`
    // fails; 0 lets the step run.
    virtual int FaultFor(FileStep step, std::string_view path) = 0;
};

// Installs an injector for the calling thread while it lives; the one installed
// before comes back afterwards.
class ScopedFaultInjector {
public:
    explicit ScopedFaultInjector(FaultInjector& injector);
    ~ScopedFaultInjector();
    ScopedFaultInjector(const ScopedFaultInjector&) = delete;
    ScopedFaultInjector& operator=(const ScopedFaultInjector&) = delete;

private:
    FaultInjector* m_previous;
};

// Whether an injector is installed on this thread (so that a caller can skip
// forming a path only the injector would look at).
bool FaultsInjected();

// For the file operations: the error of `step` when a fault is injected there.
std::optional<OsError> InjectedFault(FileStep step, std::string_view operation, std::string_view path);

}  // namespace harukopier::platform
