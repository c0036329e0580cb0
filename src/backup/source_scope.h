#pragma once
// What of a folder source belongs to the backup. The course's destination may
// lie inside the source (or be the source folder itself); the run's own output
// must then be neither copied again nor counted as a change of the source.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_ops.h"

namespace harukopier::backup {

class SourceScope {
public:
    SourceScope() = default;  // leaves nothing out

    // Scope of the folder source `root` for a run writing into `destination`.
    static SourceScope For(std::string_view root, std::string_view destination);

    // Whether a folder met inside the source is left out: the destination
    // folder itself, and, when the destination is the source folder, the copy
    // folders (finished or partial) directly in it.
    bool LeavesOut(const platform::FileIdentity& folder, std::string_view name, bool inRoot) const;

    bool destinationIsRoot() const { return m_destinationIsRoot; }

private:
    std::optional<platform::FileIdentity> m_destination;
    bool m_destinationIsRoot = false;
};

// The program's own files: the settings file with the store's temporary files,
// and the run log with its rolled-over file. Every run rewrites them, so when
// they lie inside a source they are copied but never taken for a change of it;
// nor is the own time of the folders that hold them.
class OwnFiles {
public:
    OwnFiles() = default;  // leaves nothing out
    // Finds the folders of the files as they are now.
    OwnFiles(std::filesystem::path settingsFile, std::filesystem::path logFile,
             std::filesystem::path rolledOverLog);

    // Whether the folder holds one of the program's own files.
    bool HoldsOwnFiles(const platform::FileIdentity& folder) const;
    // Whether the entry `name` of `folder` is one of the program's own files.
    bool IsOwnFile(const platform::FileIdentity& folder, std::string_view name) const;

private:
    std::filesystem::path m_settingsFile;
    std::filesystem::path m_logFile;
    std::filesystem::path m_rolledOverLog;
    std::optional<platform::FileIdentity> m_settingsFolder;
    std::optional<platform::FileIdentity> m_logFolder;
};

}  // namespace harukopier::backup
