/*
 * Starts a program as a child process in a temporary folder tree and lets a test signal it, wait
 * for it and look at what it left behind. Sandbox lays out the folders and builds the environment,
 * and RunningProgram spawns the child with exactly that environment. The child's end is noticed
 * only by polling: running() collects the exit status into m_status, which WaitForExit() returns
 * and the destructor consults. The free functions at the end inspect copy folders and the lock
 * file from outside the child.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

extern char** environ;

namespace harukopier::e2e {

namespace fs = std::filesystem;

// The condition is tested before the clock, so it runs at least once even with a zero deadline,
// and once more after the last sleep.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

Sandbox::Sandbox() {
    fs::create_directories(m_dir / "config/Harukopier");
    fs::create_directories(m_dir / "runtime");
    // XDG_RUNTIME_DIR must belong to its user alone (mode 0700), while create_directories leaves
    // the mode to the umask.
    fs::permissions(m_dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

void Sandbox::WriteSettings(std::string_view text) const {
    testing::WriteFileBytes(settingsFile(), text);
}

std::string Sandbox::ReadSettings() const {
    return testing::ReadFileBytes(settingsFile());
}

std::string LibFaketime() {
    for (const char* candidate :
         {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
          "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"}) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

namespace {

// libfaketime runs a sped-up clock only from an offset ("+N x60"), not from a
// start date; the offset is taken from the real clock now.
std::string FaketimeSpec(const FakeTime& time) {
    // An absolute start is read in the child's TZ, so it fits only when that is the zone the start
    // is written in.
    if (time.speed == 1 && time.zone == "JST-9") {
        return "@" + time.start;
    }
    std::tm fields{};
    strptime(time.start.c_str(), "%Y-%m-%d %H:%M:%S", &fields);
    fields.tm_isdst = -1;
    // mktime reads the fields in the test process's own zone, so that has to be JST-9 too. A start
    // 90 seconds ahead at speed 60 gives "+90 x60"; one 90 seconds back gives "-90 x60", the minus
    // coming from to_string.
    const long long offset =
        static_cast<long long>(std::mktime(&fields)) - static_cast<long long>(std::time(nullptr));
    return (offset >= 0 ? "+" : "") + std::to_string(offset) +
           (time.speed == 1 ? std::string() : " x" + std::to_string(time.speed));
}

}  // namespace

std::vector<std::string> Sandbox::Environment(const std::optional<FakeTime>& time) const {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            // Splits at the first equals sign, since a value may contain more. Keying by name lets
            // the settings below replace inherited ones instead of adding duplicates.
            env[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    // Inherited values would otherwise tie the child to the desktop session or, without a given
    // time, to a clock faked for the test process.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD", "FAKETIME"}) {
        env.erase(name);
    }
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["XDG_CONFIG_HOME"] = Utf8("config");
    env["XDG_RUNTIME_DIR"] = Utf8("runtime");
    env["TZ"] = time ? time->zone : "JST-9";
    env["LANG"] = "C.UTF-8";
    if (time) {
        env["LD_PRELOAD"] = LibFaketime();
        env["FAKETIME"] = FaketimeSpec(*time);
        env["FAKETIME_DONT_RESET"] = "1";
        env["NO_FAKE_STAT"] = "1";  // file times stay real, as the kernel writes them
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : env) {
        result.push_back(name + "=" + value);
    }
    return result;
}

RunningProgram::RunningProgram(const Sandbox& sandbox, const std::optional<FakeTime>& time,
                               const fs::path& stderrFile) {
    // Has to live until the spawn below, because envp points into its strings.
    const std::vector<std::string> environment = sandbox.Environment(time);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    std::string program = HARUKOPIER_PROGRAM;
    std::vector<char*> argv{program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Appending keeps the output of earlier runs when several share one file.
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. On failure m_pid stays -1,
    // which started() reports as false.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
    // A stored status means the child was already reaped and its pid may belong to another process
    // by now. Otherwise the waitpid after the kill keeps a zombie from staying behind.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

void RunningProgram::Signal(int signalNumber) const {
    // After a failed start m_pid is -1, and kill() would take that as every process the caller may
    // signal.
    if (m_pid > 0) {
        ::kill(m_pid, signalNumber);
    }
}

std::optional<int> RunningProgram::WaitForExit(std::chrono::milliseconds deadline) {
    // The result can be dropped: m_status is filled exactly when running() saw the child end.
    // After a failed start this returns nullopt at once.
    WaitUntil([this] { return !running(); }, deadline);
    return m_status;
}

bool RunningProgram::running() {
    if (m_pid <= 0 || m_status) {
        return false;
    }
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs. It hands over the status only once,
    // hence the copy in m_status.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::vector<std::string> CopyFolders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Whole copies only: not one being made, nor one on its way out.
        if (entry.is_directory(ec) && name.starts_with("Kobex") && !name.ends_with(".partial") &&
            !name.ends_with(".removing")) {
            names.push_back(name);
        }
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

bool LockIsFree(const fs::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return true;  // no lock file: nothing holds it
    }
    // A lock obtained here is released by the close below. flock belongs to the open file, so even
    // a lock held elsewhere in this same process counts as taken.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace harukopier::e2e
