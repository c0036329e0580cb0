#pragma once
// File operations of the copy engine. Paths are UTF-8 texts; none of these
// operations has a 260-character limit (Windows: absolute paths go through the
// "\\?\" form). Links (symbolic links, junctions) are never followed into: they
// are listed, inspected, recreated and removed as links. Every operation says
// what happened, with the OS reason when it failed.
//
// The hot loops of a copy work through OpenFolder (open_folder.h), which names
// entries relative to an open folder; the path-based operations here serve
// everything else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/result.h"

namespace harukopier::platform {

// What the file operations tried, as their errors (and so the run log) name it.
namespace operation_names {
inline constexpr const char* kListFolder = "フォルダーの一覧の取得";
inline constexpr const char* kInspect = "情報の取得";
inline constexpr const char* kOpenFolder = "フォルダーを開く";
inline constexpr const char* kCreateFolder = "フォルダーの作成";
inline constexpr const char* kReadSource = "コピー元の読み込み";
inline constexpr const char* kCreateTarget = "コピー先の作成";
inline constexpr const char* kWriteTarget = "コピー先への書き込み";
inline constexpr const char* kFlushTarget = "コピー先のディスクへの書き出し";
inline constexpr const char* kCopyNotRegular = "コピー（通常のファイルではありません）";
inline constexpr const char* kInspectNotRegular = "情報の取得（通常のファイルではありません）";
inline constexpr const char* kMakeHardLink = "ハードリンクの作成";
inline constexpr const char* kFreeSpace = "空き容量の取得";
inline constexpr const char* kReadLink = "リンクの読み取り";
inline constexpr const char* kCreateLink = "リンクの作成";
inline constexpr const char* kRemoveFile = "ファイルの削除";
inline constexpr const char* kRemoveLink = "リンクの削除";
inline constexpr const char* kRemoveFolder = "フォルダーの削除";
inline constexpr const char* kAllowWriting = "書き込みの許可";
inline constexpr const char* kSetTime = "時刻の設定";
inline constexpr const char* kAppend = "追記";
inline constexpr const char* kCopyStopped = "コピー（プログラムの終了のため中止）";

inline std::string RenameOperation(std::string_view newName) {
    return "名前の変更（新しい名前 " + std::string(newName) + "）";
}
}  // namespace operation_names

enum class EntryKind {
    File,    // a regular file
    Folder,  // a real folder (not a link to one)
    Link,    // a symbolic link or junction, whatever it points at
    Other,   // pipes, sockets, devices: nothing a backup copies
};

// Which file system object a path leads to (device and inode; volume serial
// and file index). Two paths with equal identities name the same object.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t object = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct EntryInfo {
    EntryKind kind = EntryKind::Other;
    TimeValue lastWrite = 0;  // whole seconds since 1970-01-01 UTC, rounded down
    // The last change of the entry's contents, rights or attributes (POSIX
    // st_ctime, Windows ChangeTime), whole seconds rounded down. Nobody can set
    // it back, so a file replaced by an older version still shows a change.
    TimeValue lastChange = 0;
    FileIdentity identity;
};

// What tells whether a file is unchanged since an earlier copy, and what it
// takes on the disk: identity, size, last-write time to the file system's own
// precision (POSIX nanoseconds, Windows 100-nanosecond steps) and attributes
// (POSIX permission bits; Windows read-only, hidden, system).
struct FileFacts {
    EntryKind kind = EntryKind::File;
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t lastWriteTicks = 0;
    std::uint32_t attributes = 0;
    TimeValue lastWrite = 0;   // whole seconds, rounded down
    TimeValue lastChange = 0;  // as EntryInfo::lastChange
    // Windows: the file's data is not on this computer (offline, or a cloud
    // placeholder that reading would download first).
    bool dataElsewhere = false;
};

struct FolderEntry {
    std::string name;  // UTF-8; the dots entries "." and ".." too when the OS yields them
    EntryKind kind = EntryKind::Other;
    // With ListDetail::WithFacts (not for dots entries): what inspecting the
    // entry itself gives (size 0 for folders and links), read in the same pass
    // as the listing (fstatat on POSIX, one folder enumeration on Windows). An
    // entry that vanished between the listing and its inspection keeps zeros.
    FileFacts facts;
    bool IsDots() const { return name == "." || name == ".."; }
};

enum class ListDetail { Names, WithFacts };

// The entries of a folder, in the order in which the OS search yields them
// (no sorting), taken as one snapshot.
Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail detail = ListDetail::Names);

// The entry itself: a link is described as a link.
Result<EntryInfo> InspectEntry(std::string_view path);
// The object that the path leads to, following links (for folders the user named).
Result<EntryInfo> InspectFollowingLinks(std::string_view path);

// Creates one folder (its parent must exist). A folder that exists already,
// and is not a link, counts as success.
Status CreateFolder(std::string_view path);

// How a file copy treats a source that is a link.
enum class SourceLinks {
    Refuse,  // a link is refused (entries met inside a folder tree)
    Follow,  // the file the link leads to is copied (files the user named)
};

// Copies one regular file to a new file `target`, which must not exist: an
// existing file or link there is never replaced (nor written through), the copy
// fails with the OS's "exists" code. The copy gets the source's modification
// time and attributes (read-only, hidden; on POSIX the permission bits).
// Anything but a regular file as source is refused, and so is a link unless
// `links` says to follow it. A failed copy leaves no partial target behind, and
// its error names the side that failed: the source's path when the source could
// not be read, the target's path when the target could not be created or written.
// Returns the source's facts as they were when the copy began.
Result<FileFacts> CopyRegularFile(std::string_view source, std::string_view target,
                                  SourceLinks links = SourceLinks::Refuse);

// Creates at `target`, which must not exist, a link with the same target text
// as the link `source`. Fails where the platform refuses (Windows without the
// right to create links; junctions are not recreated).
Status RecreateLink(std::string_view source, std::string_view target);

// The facts of a regular file; anything else is refused, and so is a link
// unless `links` says to follow it.
Result<FileFacts> InspectFile(std::string_view path, SourceLinks links = SourceLinks::Refuse);

// Makes `link` a second name of the existing file `existing` (a hard link).
// Fails where the file system has no hard links, across volumes, and at the
// link-count limit; `link` must not exist.
Status MakeHardLink(std::string_view existing, std::string_view link);

// The bytes that this user can still write on the volume holding `folder`.
Result<std::uint64_t> FreeSpaceOf(std::string_view folder);

// Deletes a file, also a read-only one, without changing its attributes: a
// file shared with other names (hard links) keeps them as they were.
Status RemoveFile(std::string_view path);
// Removes the link itself; what it points at is untouched.
Status RemoveLink(std::string_view path);
Status RemoveEmptyFolder(std::string_view path);

// Renames a file or folder; fails when `to` exists already. On Windows the
// rename is on the disk when the call returns; elsewhere SyncFolder of the
// folder holding `to` makes it so.
Status RenameEntry(std::string_view from, std::string_view to);

// Makes the entry writable (Windows: FILE_ATTRIBUTE_READONLY off; POSIX: the
// owner's write bit on). Links are left alone.
Status ClearReadOnly(std::string_view path);

// Sets the last-write time of a file or folder (a link itself, not its target).
Status SetLastWriteTime(std::string_view path, TimeValue lastWrite);

// Opens the entry for reading, as a copy opens it, and closes it again: a
// file's contents, a folder's listing. Says why not when that fails (no
// permission, locked by another program, gone).
Status CheckReadable(std::string_view path);

// True when the error is a refusal for lack of rights (read-only, permissions).
bool IsAccessDenied(const OsError& error);

// True when the error says that the volume written to cannot take more: it is
// full, the quota is used up, or it is read-only. The whole destination has
// failed.
bool IsDestinationFull(const OsError& error);

// True when the error says that the destination refuses this one entry but can
// hold others: a name it cannot store (characters, length), a file too large
// for it, or a name already taken (in a fresh folder: one that differs only in
// case on a case-insensitive volume). Some volumes report a refused name as
// "not found"; the caller tells that from a vanished folder itself.
bool IsEntryRefused(const OsError& error);

// True when the entry could not be made because its name is taken (the one
// kind of IsEntryRefused that names another entry).
bool IsNameTaken(const OsError& error);

// True when a copy was refused because the file's data is not on this computer
// (Windows: an offline file or a cloud placeholder that would be downloaded).
bool IsDataElsewhere(const OsError& error);

// True when a copy was stopped by its progress listener.
bool IsCopyStopped(const OsError& error);

// Appends bytes to a file, creating it when missing.
Status AppendToFile(std::string_view path, std::string_view bytes);
Result<std::uint64_t> SizeOfFile(std::string_view path);

}  // namespace harukopier::platform
