#pragma once
// Runs the real program for end-to-end tests: in a sandbox of its own (settings
// folder, runtime folder for the single-instance lock), on the offscreen
// platform, optionally with the clock moved by libfaketime. Everything is
// polled with generous deadlines; nothing depends on how fast the machine is.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/test_support.h"

namespace harukopier::e2e {

using namespace std::chrono_literals;

// A generous deadline for anything the program is expected to do.
inline constexpr std::chrono::milliseconds kDeadline = 60s;

// Polls `done` every 20 ms until it holds or `deadline` passes.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline);

// The clock the program sees. libfaketime fakes CLOCK_MONOTONIC as well, and Qt
// times its timers by that clock, so with speed 60 a 60 000 ms QTimer ticks once
// a real second, in step with the program's wall clock; poll() timeouts are
// scaled by the same factor.
struct FakeTime {
    std::string start;  // "YYYY-MM-DD hh:mm:ss" in the tests' zone, JST-9
    int speed = 1;      // 60: one minute per real second
    // The program's zone (TZ). Another zone than JST-9 takes the start as a
    // moment, since a local time of that zone may be one that its clock reads twice.
    std::string zone = "JST-9";
};

class Sandbox {
public:
    Sandbox();

    const std::filesystem::path& root() const { return m_dir.path(); }
    std::filesystem::path settingsFile() const { return m_dir / "config/Harukopier/Harukopier.INI"; }
    std::filesystem::path logFile() const { return m_dir / "config/Harukopier/Harukopier.log"; }
    std::filesystem::path lockFile() const { return m_dir / "runtime/harbor_lights.lock"; }
    std::filesystem::path operator/(std::string_view relative) const { return m_dir / relative; }
    std::string Utf8(std::string_view relative) const { return m_dir.Utf8(relative); }

    void WriteSettings(std::string_view text) const;
    std::string ReadSettings() const;

    // The environment for the program: the sandbox's folders, the offscreen
    // platform, a fixed time zone, and libfaketime when `time` is given.
    std::vector<std::string> Environment(const std::optional<FakeTime>& time) const;

private:
    testing::TempDir m_dir;
};

// libfaketime's preload library, or empty when it is not installed.
std::string LibFaketime();

class RunningProgram {
public:
    // Starts build/linux/Harukopier; its standard error goes to `stderrFile`.
    RunningProgram(const Sandbox& sandbox, const std::optional<FakeTime>& time,
                   const std::filesystem::path& stderrFile);
    ~RunningProgram();  // kills a program that still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void Signal(int signalNumber) const;
    // The exit status once the program has ended (-1 for a signal death), or
    // nullopt when it still runs after `deadline`.
    std::optional<int> WaitForExit(std::chrono::milliseconds deadline = kDeadline);
    bool running();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Names of the copy folders in `folder`, sorted.
std::vector<std::string> CopyFolders(const std::filesystem::path& folder);

// True when the lock file can be taken (nobody holds the single-instance guard).
bool LockIsFree(const std::filesystem::path& lockFile);

}  // namespace harukopier::e2e
