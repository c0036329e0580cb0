#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform/path_text.h"
#include "platform/settings_file_io.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string TemporaryPrefixFor(const fs::path& file) {
    return "." + file.filename().native() + ".tmp-";
}

// A new, unused name beside the target: ".<name>.tmp-<random>".
std::string TemporaryNameFor(const fs::path& file, unsigned attempt) {
    static std::random_device seed;
    static std::mt19937_64 random(seed());
    return TemporaryPrefixFor(file) + std::to_string(::getpid()) + "-" +
           std::to_string(random() % 1000000000U) + "-" + std::to_string(attempt);
}

// Syncs the folder so that the rename itself survives a crash. Best effort: the
// file is already replaced when this runs, and some file systems refuse it.
void SyncFolder(const fs::path& folder) {
    posix::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        (void)::fsync(dir.get());
    }
}

// Gives the file its permission bits, its content, and flushes it to disk.
Status Fill(int fd, bool keepMode, mode_t mode, std::string_view bytes, const std::string& name) {
    if (keepMode && ::fchmod(fd, mode) != 0) {
        return LastOsError("keep permissions of", name);
    }
    if (!WriteAll(fd, bytes)) {
        return LastOsError("write", name);
    }
    if (::fsync(fd) != 0) {
        return LastOsError("flush", name);
    }
    return Status::Ok();
}

// Links an unnamed (O_TMPFILE) file into `folder` under a temporary name, so
// that it can be renamed over the target. nullopt when it cannot be named.
std::optional<fs::path> GiveName(int fd, const fs::path& folder, const fs::path& file) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        fs::path temporary = folder / TemporaryNameFor(file, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return temporary;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Renames the finished temporary file over the target; on failure it is removed.
Status MoveIntoPlace(const fs::path& temporary, const fs::path& file, const fs::path& folder,
                     const std::string& name) {
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return OsErrorFromCode(code, "replace", name);
    }
    SyncFolder(folder);
    return Status::Ok();
}

}  // namespace

std::optional<FileStamp> StampOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{static_cast<std::uintmax_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

Result<std::string> ReadWholeFile(const fs::path& file) {
    const std::string name = Utf8FromPath(file);
    posix::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return LastOsError("open", name);
    }
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastOsError("read", name);
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

Status ReplaceFileAtomically(const fs::path& requested, std::string_view bytes) {
    const std::string name = Utf8FromPath(requested);

    // A settings file that is a symbolic link (dotfile managers do this) is
    // replaced where it really lives, so the link survives.
    fs::path file = requested;
    std::error_code ec;
    if (fs::is_symlink(requested, ec)) {
        file = fs::canonical(requested, ec);
        if (ec) {
            return OsErrorFromCode(ec.value(), "resolve link", name);
        }
    }

    struct stat old {};
    const bool existed = ::stat(file.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) {
        return LastOsError("examine", name);
    }
    if (existed) {
        if (!S_ISREG(old.st_mode)) {
            return OsErrorFromCode(EISDIR, "replace", name);
        }
        // rename() only needs a writable folder and root may write anything:
        // honour the file's own read-only state explicitly.
        if ((old.st_mode & S_IWUSR) == 0 || ::access(file.c_str(), W_OK) != 0) {
            return OsErrorFromCode(EACCES, "replace", name);
        }
    }

    const fs::path parent = file.parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    const mode_t keptMode = existed ? (old.st_mode & 07777) : 0;

    // First choice: an unnamed file, so that a kill while it is written and
    // flushed (nearly all of the time spent here) leaves nothing behind.
    posix::UniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (unnamed.valid()) {
        if (Status filled = Fill(unnamed.get(), existed, keptMode, bytes, name); !filled.ok()) {
            return filled;
        }
        if (const auto temporary = GiveName(unnamed.get(), folder, file)) {
            if (!unnamed.Close()) {
                const int code = errno;
                ::unlink(temporary->c_str());
                return OsErrorFromCode(code, "close", name);
            }
            return MoveIntoPlace(*temporary, file, folder, name);
        }
        // No way to name it here (no /proc): write a named file instead.
    }
    // File systems without unnamed files: a named one, which a kill can leave
    // behind; RemoveStaleTemporaryFiles takes those away at the next start.
    fs::path temporary;
    posix::UniqueFd fd;
    for (unsigned attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temporary = folder / TemporaryNameFor(file, attempt);
        // 0666 lets the umask decide the mode of a new file, as for any other.
        fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST) {
            return LastOsError("create temporary file for", name);
        }
    }
    if (!fd.valid()) {
        return LastOsError("create temporary file for", name);
    }
    Status filled = Fill(fd.get(), existed, keptMode, bytes, name);
    if (filled.ok() && !fd.Close()) {
        filled = LastOsError("close", name);
    }
    if (!filled.ok()) {
        fd.Reset();
        ::unlink(temporary.c_str());
        return filled;
    }
    return MoveIntoPlace(temporary, file, folder, name);
}

}  // namespace harukopier::platform
