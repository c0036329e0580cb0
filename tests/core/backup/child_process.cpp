/*
 * Forks a child, narrows its rights and file size there, runs a callable and hands the result back
 * as the exit code, so the parent keeps its own rights. OpenToEveryone has to run before that,
 * while the caller may still change modes. On Windows the same functions are stubs that report
 * failure or do nothing.
 */
#include "child_process.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <system_error>

namespace harukopier::backup::testing {

namespace fs = std::filesystem;

#ifndef _WIN32

namespace {
constexpr uid_t kNobody = 65534;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

int RunInChild(const ChildLimits& limits, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (limits.unprivileged && ::geteuid() == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(120);
            }
        }
        if (limits.maxFileSize > 0) {
            // Writes past the limit then fail with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limits.maxFileSize, limits.maxFileSize};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(121);
            }
        }
        ::_exit(body());
    }
    int status = 0;
    // Only the low 8 bits of an exit code arrive, so a body should return 0 to 255 and keep off
    // 120 and 121, which report a failed set-up.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void OpenToEveryone(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::all, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Setting permissions follows links, so a link would change its target, perhaps outside
        // the root.
        if (it->is_symlink(ec)) {
            continue;
        }
        fs::permissions(it->path(), it->is_directory(ec) ? fs::perms::all : fs::perms(0666), ec);
    }
}

#else

bool RunningAsRoot() {
    return false;
}
int RunInChild(const ChildLimits&, const std::function<int()>&) {
    return -1;
}
void OpenToEveryone(const fs::path&) {}

#endif

}  // namespace harukopier::backup::testing
