#pragma once
// A folder held open while a copy works on its entries. Its entries are named
// relative to it, so the hot loops of a copy look no path up again and a folder
// renamed or replaced meanwhile is noticed (POSIX: the *at calls on the
// folder's descriptor; Windows: the folder's path joined with the name).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_ops.h"
#include "platform/result.h"

namespace harukopier::platform {

// Hears how far a file copy has got, between chunks of at most a few
// megabytes, and may stop it.
class CopyListener {
public:
    virtual ~CopyListener() = default;
    // `bytes` of the file are copied so far; false stops the copy (it then
    // fails with IsCopyStopped and leaves no target behind).
    virtual bool Copied(std::uint64_t bytes) = 0;
};

struct CopyOptions {
    SourceLinks links = SourceLinks::Refuse;
    // Puts the new file's data on the disk before the copy returns.
    bool flush = false;
    // Starts writing the new file's data to the disk as soon as it is copied,
    // without waiting for it (Linux: sync_file_range), so that FlushTree after
    // the copy finds little left to write.
    bool startWriteBack = false;
    CopyListener* listener = nullptr;
};

// How a finished copy reaches the disk before it may replace anything.
enum class FlushWay {
    AfterTheCopy,  // the copy's own files and folders once it is done (FlushTree),
                   // their write-back started as each file is written
    EachFile,      // each file as it is written, then each folder: where a later
                   // flush cannot reach the data (FUSE volumes such as exFAT or
                   // NTFS sticks keep it in their own buffers) and on Windows
};
class OpenFolder {
public:
    OpenFolder() = default;  // none: valid() is false
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // Opens the folder at `path`, following links (a folder the user named).
    static Result<OpenFolder> Open(std::string_view path);

    bool valid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string PathOf(std::string_view name) const;

    // Opens the real subfolder `name` (a link is refused).
    Result<OpenFolder> OpenChild(std::string_view name) const;
    // Creates the subfolder `name`, which must not exist, and opens it.
    Result<OpenFolder> CreateChild(std::string_view name) const;

    // The folder's entries with their facts (ListDetail::WithFacts).
    Result<std::vector<FolderEntry>> List() const;
    // The facts of the entry `name` itself (a link as a link).
    Result<FileFacts> Inspect(std::string_view name) const;

    // Whether the folder is still the one at its path: not removed, renamed or
    // replaced (a drive unmounted or pulled) since it was opened.
    bool StillAtItsPath() const;

    // Puts the folder's own entries (names, not file contents) on the disk.
    Status Sync() const;

private:
    OpenFolder(std::string path, std::intptr_t handle, std::uint64_t volume = 0)
        : m_path(std::move(path)), m_handle(handle), m_volume(volume) {}

    friend Result<FileFacts> CopyFileBetween(const OpenFolder&, std::string_view, const OpenFolder&,
                                             std::string_view, const CopyOptions&);
    friend Status LinkBetween(const OpenFolder&, std::string_view, const OpenFolder&, std::string_view);
    friend Status RecreateLinkBetween(const OpenFolder&, std::string_view, const OpenFolder&,
                                      std::string_view);
    friend FlushWay FlushWayFor(const OpenFolder&);
    friend Status FlushCopy(const OpenFolder&, std::uint64_t);

    std::string m_path;
    std::intptr_t m_handle = -1;  // the descriptor (POSIX) or handle (Windows)
    std::uint64_t m_volume = 0;   // POSIX: the device the folder lies on
};

// CopyRegularFile between open folders: `name` of `from` to a new file
// `targetName` in `to`.
Result<FileFacts> CopyFileBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                                  std::string_view targetName, const CopyOptions& options);

// MakeHardLink between open folders: the new name `linkName` in `to` for the
// file `name` of `from`.
Status LinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                   std::string_view linkName);

// RecreateLink between open folders.
Status RecreateLinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                           std::string_view linkName);

FlushWay FlushWayFor(const OpenFolder& destination);

// Puts a finished copy (the tree under `folder`) on the disk: the data of
// every file in it that has no other hard link (a linked file was on the disk
// already) and the entries of every folder, several files at a time. Only this
// tree is flushed: other programs' unwritten data on the volume is not waited
// for, nor are its write-back errors taken for this copy's.
Status FlushTree(const OpenFolder& folder);

// Puts a finished copy on the disk the cheapest safe way: where little else
// than the copy's own `bytesWritten` waits to be written on the machine, one
// flush of the volume (one cache flush of the disk, where FlushTree costs one
// per file); otherwise, and when that flush reports an error (it reports any
// file's on the volume), FlushTree, whose answer counts.
Status FlushCopy(const OpenFolder& folder, std::uint64_t bytesWritten);

}  // namespace harukopier::platform
