#pragma once
// Runs other programs for tests: fork and exec with an argument vector, never a
// shell command line, so paths with spaces, quotes or Japanese reach the program
// unchanged. Linux only.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace harukopier::testing {

struct ProgramRun {
    int exitCode = -1;   // -1: it did not start, was killed by a signal or ran out of time
    std::string output;  // standard output and standard error together

    bool ok() const { return exitCode == 0; }
};

// The full path of a program found in PATH or in /usr/sbin and /sbin (where the
// mkfs tools live, and which a user's PATH may lack); empty when it is nowhere.
std::filesystem::path FindProgram(std::string_view name);

// Runs argv[0] (a full path) to its end; a program still running at the timeout
// is killed.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));

struct SpawnOptions {
    int stdoutFd = -1;  // -1: /dev/null
    int stderrFd = -1;  // -1: /dev/null
    // The child gets SIGTERM when this process dies, so a killed test leaves no
    // daemon of its own behind.
    bool endWithParent = false;
};

// Starts argv[0] (a full path) without waiting: its pid, or -errno when fork failed.
pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options);

// Waits for a child started by SpawnProgram: its exit code, -1 when a signal
// ended it, kStillRunning when it still runs at the timeout.
constexpr int kStillRunning = -2;
int WaitForChild(pid_t child, std::chrono::milliseconds timeout);

}  // namespace harukopier::testing
