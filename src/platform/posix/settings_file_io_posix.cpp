#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

bool IsTemporaryFileOf(const fs::path& file, std::string_view name) {
    return name.starts_with(TemporaryPrefixFor(file));
}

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

    const fs::path folder = file.parent_path();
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

    auto fail = [&](const char* operation) {
        const int code = errno;
        fd.Reset();
        ::unlink(temporary.c_str());
        return Status(OsErrorFromCode(code, operation, name));
    };
    if (existed && ::fchmod(fd.get(), old.st_mode & 07777) != 0) {
        return fail("keep permissions of");
    }
    if (!WriteAll(fd.get(), bytes)) {
        return fail("write");
    }
    if (::fsync(fd.get()) != 0) {
        return fail("flush");
    }
    if (!fd.Close()) {
        return fail("close");
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return fail("replace");
    }
    SyncFolder(folder.empty() ? fs::path(".") : folder);
    return Status::Ok();
}

}  // namespace harukopier::platform
