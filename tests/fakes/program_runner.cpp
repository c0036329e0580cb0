/*
 * Finds, starts and awaits other programs through fork, execv and waitpid. RunProgram is the whole
 * path in one call: SpawnProgram starts the child with both outputs in a memory file, WaitForChild
 * polls for its end, and the file is read back afterwards. Callers that keep a child running use
 * SpawnProgram and WaitForChild themselves and have to reap it.
 */
#include "fakes/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/posix/unique_fd.h"

namespace harukopier::testing {

namespace fs = std::filesystem;
using platform::posix::UniqueFd;

fs::path FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    // The fixed folders come last, so PATH wins. With PATH unset the list begins with a colon, and
    // the loop skips the empty entry.
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::string_view rest = folders;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

pid_t SpawnProgram(const std::vector<std::string>& argv, const SpawnOptions& options) {
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the exec; execv wants char* but
    // does not change them.
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    UniqueFd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const int out = options.stdoutFd >= 0 ? options.stdoutFd : devNull.get();
    const int err = options.stderrFd >= 0 ? options.stderrFd : devNull.get();
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        return -errno;
    }
    if (child == 0) {
        // The death signal covers only a parent that dies after prctl. The changed parent pid
        // reveals one that died between fork and prctl.
        if (options.endWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)) {
            ::_exit(126);
        }
        if (::dup2(devNull.get(), STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return child;
}

// The child is checked before the deadline, so even a zero timeout asks once. Any answer but
// kStillRunning means there is nothing left to wait for.
int WaitForChild(pid_t child, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            // An exit with 3 gives 3; an end by SIGKILL gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return kStillRunning;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ProgramRun run;
    // The output goes to an anonymous file, not a pipe: a program that leaves a
    // daemon behind (the FUSE mount helpers) would otherwise hold the pipe open.
    UniqueFd output(::memfd_create("harukopier-program-output", MFD_CLOEXEC));
    if (!output.valid()) {
        run.output = "memfd_create failed";
        return run;
    }
    const pid_t child = SpawnProgram(argv, {.stdoutFd = output.get(), .stderrFd = output.get()});
    if (child < 0) {
        run.output = "fork failed";
        return run;
    }
    run.exitCode = WaitForChild(child, timeout);
    if (run.exitCode == kStillRunning) {
        ::kill(child, SIGKILL);
        (void)WaitForChild(child, std::chrono::seconds(10));
        run.exitCode = -1;
        run.output = argv[0] + " ran out of time\n";
    }
    char buffer[4096];
    ssize_t got = 0;
    off_t offset = 0;
    // pread keeps its own offset: the child's output shares this file's position, so a plain read
    // would begin where the child stopped writing.
    while ((got = ::pread(output.get(), buffer, sizeof buffer, offset)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    // 127 is the status SpawnProgram's child exits with when execv fails.
    if (run.exitCode == 127) {
        run.output += argv[0] + " could not be started\n";
    }
    return run;
}

}  // namespace harukopier::testing
