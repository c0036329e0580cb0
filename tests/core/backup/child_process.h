#pragma once
// Runs part of a test in a child process with the limits of an ordinary user,
// so that faults which root never meets (a file it may not read, a full disk)
// are real. POSIX only.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace harukopier::backup::testing {

struct ChildLimits {
    bool unprivileged = false;      // when running as root, become "nobody" first
    std::uint64_t maxFileSize = 0;  // RLIMIT_FSIZE in bytes; 0 = unchanged
};

// Returns the body's result as the child's exit code, or -1 when the child
// did not end normally.
int RunInChild(const ChildLimits& limits, const std::function<int()>& body);

// Lets an unprivileged child read and write everything under `root`.
void OpenToEveryone(const std::filesystem::path& root);

// The uid an unprivileged child runs as.
bool RunningAsRoot();

}  // namespace harukopier::backup::testing
