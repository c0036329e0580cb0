/*
 * Translates the mode, identity, size and times of a struct stat into the program's own entry
 * types, without touching the disk.
 */
#pragma once
// What a stat of an entry says, in the file operations' terms.

#include <sys/stat.h>

#include "platform/file_ops.h"

namespace harukopier::platform::posix {

inline EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Folder;
    }
    // Reached only for results of lstat or the like; a stat that follows links reports the
    // target's kind.
    if (S_ISLNK(mode)) {
        return EntryKind::Link;
    }
    return EntryKind::Other;
}

inline FileIdentity IdentityOfStat(const struct stat& st) {
    // Inode numbers are unique only within one file system, so the device is part of the identity.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// tv_sec is already rounded down: tv_nsec is never negative.
inline EntryInfo InfoOfStat(const struct stat& st) {
    EntryInfo info;
    info.kind = KindOfMode(st.st_mode);
    info.lastWrite = static_cast<TimeValue>(st.st_mtim.tv_sec);
    info.lastChange = static_cast<TimeValue>(st.st_ctim.tv_sec);
    info.identity = IdentityOfStat(st);
    return info;
}

inline FileFacts FactsOfStat(const struct stat& st) {
    FileFacts facts;
    facts.kind = KindOfMode(st.st_mode);
    facts.identity = IdentityOfStat(st);
    // For folders and devices st_size is not a content length, so they count as 0.
    facts.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    // Nanoseconds since 1970: 5 s and 20 ns give 5000000020.
    facts.lastWriteTicks = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Drops the file type bits: 0100644 becomes 0644.
    facts.attributes = static_cast<std::uint32_t>(st.st_mode & 07777);
    facts.lastWrite = static_cast<TimeValue>(st.st_mtim.tv_sec);
    facts.lastChange = static_cast<TimeValue>(st.st_ctim.tv_sec);
    return facts;
}

}  // namespace harukopier::platform::posix
