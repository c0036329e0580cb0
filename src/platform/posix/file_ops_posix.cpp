/*
 * Carries out file operations on single paths by splitting each path into a folder descriptor and
 * a name, which PathAt provides for the *at system calls. A PathAt that failed has to be caught
 * through its error() before its folder and name are used. Where a step can be made to fail on
 * purpose, InjectedFault is asked first, so an injected fault leaves the disk untouched. File
 * copies and link copies open both folders and go on through OpenFolder's functions. Failures come
 * back as an OS code with the operation and a path, and the predicates near the end sort those
 * codes for callers.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "long_path.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "stat_facts.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace {

using namespace operation_names;
using posix::FactsOfStat;
using posix::InfoOfStat;
using posix::PathAt;

// write may take fewer bytes than asked, so the loop goes on from where it stopped: of 10 bytes
// with 6 taken, the next call starts at data + 6 with 4 left. On false, errno is still that of the
// failed write, and the bytes written before it stay in the file.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The folder holding `path` and the entry's name in it.
std::pair<std::string, std::string> SplitPath(std::string_view path) {
    // The folder keeps its separator, so its length is also where the name starts: "/a/b.txt"
    // gives "/a/" and "b.txt". A bare "b.txt" gives "." and "b.txt", as an empty folder could not
    // be opened.
    const std::string folder = FolderWithSeparator(path);
    return {folder.empty() ? std::string(".") : folder, std::string(path.substr(folder.size()))};
}

}  // namespace

namespace {

// `flags` decides what a symbolic link yields: AT_SYMLINK_NOFOLLOW describes the link itself, 0
// describes what it points to, so that a dangling link fails with ENOENT.
Result<EntryInfo> InspectAt(std::string_view path, int flags) {
    const std::string name(path);
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kInspect, name);
    }
    struct stat st {};
    if (::fstatat(at.folder(), at.name(), &st, flags) != 0) {
        return LastOsError(kInspect, name);
    }
    return InfoOfStat(st);
}

}  // namespace

Result<EntryInfo> InspectEntry(std::string_view path) {
    return InspectAt(path, AT_SYMLINK_NOFOLLOW);
}

Result<EntryInfo> InspectFollowingLinks(std::string_view path) {
    return InspectAt(path, 0);
}

Status CreateFolder(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::CreateFolder, kCreateFolder, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kCreateFolder, name);
    }
    // The process's umask takes its bits away from 0777, so the usual 022 gives a folder with
    // 0755.
    if (::mkdirat(at.folder(), at.name(), 0777) == 0) {
        return {};
    }
    // Saved at once, because the fstatat below may overwrite errno and the caller must get
    // mkdirat's reason.
    const int code = errno;
    struct stat st {};
    // A folder that is already there counts as success. A file of that name does not, nor does a
    // link to a folder, since the link is not followed; both report EEXIST.
    if (code == EEXIST && ::fstatat(at.folder(), at.name(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
        return {};
    }
    return OsErrorFromCode(code, kCreateFolder, name);
}

// Opens the two folders and leaves the copy to CopyFileBetween with default options apart from
// `links`: no flush, no listener. An error in opening a folder keeps its code but is reported
// under the full source or target path, so the message names the file the caller asked for.
Result<FileFacts> CopyRegularFile(std::string_view source, std::string_view target, SourceLinks links) {
    const auto [fromFolder, fromName] = SplitPath(source);
    const auto [toFolder, toName] = SplitPath(target);
    auto from = OpenFolder::Open(fromFolder);
    if (!from) {
        return OsErrorFromCode(from.error().code, kReadSource, std::string(source));
    }
    auto to = OpenFolder::Open(toFolder);
    if (!to) {
        return OsErrorFromCode(to.error().code, kCreateTarget, std::string(target));
    }
    CopyOptions options;
    options.links = links;
    return CopyFileBetween(from.value(), fromName, to.value(), toName, options);
}

Status RecreateLink(std::string_view source, std::string_view target) {
    const auto [fromFolder, fromName] = SplitPath(source);
    const auto [toFolder, toName] = SplitPath(target);
    auto from = OpenFolder::Open(fromFolder);
    if (!from) {
        return OsErrorFromCode(from.error().code, kReadLink, std::string(source));
    }
    auto to = OpenFolder::Open(toFolder);
    if (!to) {
        return OsErrorFromCode(to.error().code, kCreateLink, std::string(target));
    }
    return RecreateLinkBetween(from.value(), fromName, to.value(), toName);
}

Result<FileFacts> InspectFile(std::string_view path, SourceLinks links) {
    const std::string name(path);
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kInspect, name);
    }
    struct stat st {};
    if (::fstatat(at.folder(), at.name(), &st, links == SourceLinks::Follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError(kInspect, name);
    }
    // Only regular files have facts to give. A folder fails with EISDIR, anything else with
    // EINVAL, which includes a symbolic link unless `links` is Follow.
    if (!S_ISREG(st.st_mode)) {
        return OsErrorFromCode(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kInspectNotRegular, name);
    }
    return FactsOfStat(st);
}

Status MakeHardLink(std::string_view existing, std::string_view link) {
    const std::string from(existing);
    const std::string to(link);
    if (auto fault = InjectedFault(FileStep::HardLink, kMakeHardLink, to)) {
        return *fault;
    }
    const PathAt fromAt(from);
    const PathAt toAt(to);
    // When both paths fail, the error of the existing file's path is the one reported.
    if (fromAt.error() != 0 || toAt.error() != 0) {
        return OsErrorFromCode(fromAt.error() != 0 ? fromAt.error() : toAt.error(), kMakeHardLink, to);
    }
    // linkat without AT_SYMLINK_FOLLOW: a link is never followed.
    if (::linkat(fromAt.folder(), fromAt.name(), toAt.folder(), toAt.name(), 0) != 0) {
        return LastOsError(kMakeHardLink, to);
    }
    return {};
}

Result<std::uint64_t> FreeSpaceOf(std::string_view folder) {
    const std::string name(folder);
    if (auto fault = InjectedFault(FileStep::FreeSpace, kFreeSpace, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kFreeSpace, name);
    }
    // O_PATH merely refers to the folder without opening it for reading, so no read permission on
    // the folder itself is needed.
    const posix::UniqueFd fd(::openat(at.folder(), at.name(), O_PATH | O_CLOEXEC));
    struct statvfs st {};
    if (!fd.valid() || ::fstatvfs(fd.get(), &st) != 0) {
        return LastOsError(kFreeSpace, name);
    }
    // f_bavail leaves out the blocks reserved for the superuser and counts in units of f_frsize.
    // Both are widened first: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, more than 32
    // bits hold.
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

Status RemoveFile(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFile, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kRemoveFile, name);
    }
    if (::unlinkat(at.folder(), at.name(), 0) != 0) {
        return LastOsError(kRemoveFile, name);
    }
    return {};
}

// The link itself goes and its target stays, as unlinkat never follows the last name. The system
// call is the one RemoveFile makes; the operation named in an error differs.
Status RemoveLink(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveLink, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kRemoveLink, name);
    }
    if (::unlinkat(at.folder(), at.name(), 0) != 0) {
        return LastOsError(kRemoveLink, name);
    }
    return {};
}

Status RemoveEmptyFolder(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFolder, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kRemoveFolder, name);
    }
    // AT_REMOVEDIR makes this an rmdir, which refuses a folder that still has entries; nothing is
    // removed recursively.
    if (::unlinkat(at.folder(), at.name(), AT_REMOVEDIR) != 0) {
        return LastOsError(kRemoveFolder, name);
    }
    return {};
}

// Never meant to replace: a name already taken at `to` fails with EEXIST, which IsNameTaken
// recognises. Errors carry the old path, while the new one is part of the operation's text.
Status RenameEntry(std::string_view from, std::string_view to) {
    const std::string oldName(from);
    const std::string newName(to);
    const std::string operation = RenameOperation(newName);
    if (auto fault = InjectedFault(FileStep::Rename, operation, oldName)) {
        return *fault;
    }
    const PathAt fromAt(oldName);
    const PathAt toAt(newName);
    if (fromAt.error() != 0 || toAt.error() != 0) {
        return OsErrorFromCode(fromAt.error() != 0 ? fromAt.error() : toAt.error(), operation, oldName);
    }
#ifdef __linux__
    // The kernel tests for the target and renames in one step, so no entry created in between can
    // be overwritten.
    if (::renameat2(fromAt.folder(), fromAt.name(), toAt.folder(), toAt.name(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    // EINVAL and ENOSYS mean that the file system or kernel lacks the flag. EINVAL can also mean a
    // folder moved into itself; renameat below then fails with it again, so the reason is not
    // lost.
    if (errno != EINVAL && errno != ENOSYS) {
        return LastOsError(operation, oldName);
    }
    // The file system cannot refuse to replace: check, then rename.
#endif
    struct stat st {};
    // Links are not followed here, so even a dangling link counts as a taken name.
    if (::fstatat(toAt.folder(), toAt.name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return OsErrorFromCode(EEXIST, operation, oldName);
    }
    if (::renameat(fromAt.folder(), fromAt.name(), toAt.folder(), toAt.name()) != 0) {
        return LastOsError(operation, oldName);
    }
    return {};
}

Status ClearReadOnly(std::string_view path) {
    const std::string name(path);
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kAllowWriting, name);
    }
    struct stat st {};
    if (::fstatat(at.folder(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError(kAllowWriting, name);
    }
    // A link is left alone because fchmodat with flags 0 would change its target instead. An entry
    // its owner may already write needs no change.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return {};
    }
    // The mask drops the file type bits and keeps the permissions: mode 0100444 becomes 0444, and
    // adding owner write gives 0644.
    if (::fchmodat(at.folder(), at.name(), (st.st_mode & 07777) | S_IWUSR, 0) != 0) {
        return LastOsError(kAllowWriting, name);
    }
    return {};
}

Status SetLastWriteTime(std::string_view path, TimeValue lastWrite) {
    const std::string name(path);
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kSetTime, name);
    }
    // UTIME_OMIT leaves the access time as it is. The write time is set in whole seconds, and on a
    // link it is the link's own.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(lastWrite), 0}};
    if (::utimensat(at.folder(), at.name(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError(kSetTime, name);
    }
    return {};
}

// Tests the right to read by really opening the file, which the descriptor's destructor closes
// again; no data is read.
Status CheckReadable(std::string_view path) {
    const std::string name(path);
    // Non-blocking, so that a pipe put in the file's place cannot hold the program.
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), "open for reading", name);
    }
    posix::UniqueFd fd(::openat(at.folder(), at.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return LastOsError("open for reading", name);
    }
    return {};
}

bool IsAccessDenied(const OsError& error) {
    return error.code == EACCES || error.code == EPERM;
}

// A used-up quota and a read-only file system count as full too: in each case the destination
// takes no more data.
bool IsDestinationFull(const OsError& error) {
    return error.code == ENOSPC || error.code == EDQUOT || error.code == EROFS;
}

// These codes concern the one entry, such as a name the file system cannot store or a file too
// large for it (EFBIG). EEXIST is among them, so a caller that treats taken names differently has
// to ask IsNameTaken first.
bool IsEntryRefused(const OsError& error) {
    return error.code == EINVAL || error.code == ENAMETOOLONG || error.code == EILSEQ ||
           error.code == EFBIG || error.code == EEXIST;
}

bool IsNameTaken(const OsError& error) {
    return error.code == EEXIST;
}

bool IsCopyStopped(const OsError& error) {
    return error.code == ECANCELED;
}

bool IsDataElsewhere(const OsError& /*error*/) {
    return false;  // the data of a file is always on this computer
}

// Creates the file if needed, and O_APPEND puts each write at the file's current end. A failure
// partway leaves the bytes already appended.
Status AppendToFile(std::string_view path, std::string_view bytes) {
    const std::string name(path);
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kAppend, name);
    }
    posix::UniqueFd fd(::openat(at.folder(), at.name(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return LastOsError(kAppend, name);
    }
    if (!WriteAll(fd.get(), bytes.data(), bytes.size())) {
        return LastOsError(kAppend, name);
    }
    // Closing is checked because some file systems, NFS among them, report a failed write only
    // then.
    if (!fd.Close()) {
        return LastOsError(kAppend, name);
    }
    return {};
}

Result<std::uint64_t> SizeOfFile(std::string_view path) {
    const std::string name(path);
    const PathAt at(name);
    struct stat st {};
    // A path error skips fstatat, so errno is used only when fstatat itself failed. Links are
    // followed: the size is the target's.
    if (at.error() != 0 || ::fstatat(at.folder(), at.name(), &st, 0) != 0) {
        return OsErrorFromCode(at.error() != 0 ? at.error() : errno, kInspect, name);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace harukopier::platform
