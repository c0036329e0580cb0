#pragma once
// What the source keys of a course ask a run to copy, whether anything of it can
// be copied at all (a run whose source is missing or empty makes no copy folder
// and removes nothing), and what of a folder source belongs to the backup: the
// course's destination may lie inside the source (or be the source folder
// itself), and the run's own output must then be neither copied again nor counted
// as a change of the source.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.h"

namespace harukopier::backup {

struct SourcePlan {
    bool copyList = false;    // page1_radi_file is 1
    bool copyFolder = false;  // page1_radi_folder is 1
    std::vector<std::string> listPaths;
    std::string folder;
    std::optional<platform::EntryInfo> folderInfo;  // the source folder as found before the copy
};

// True when something of the source can be copied; `why` says what of it is
// missing (with both kinds on, one may be missing while the other is found).
// Fills `plan.folderInfo` for a folder source that is found.
bool SourceAvailable(SourcePlan& plan, std::string& why);

// The text in double quotes, for log lines.
std::string Quoted(std::string_view text);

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

// The program's own files. Every file the program writes lies beside the
// settings file and is named after it: the settings file ("Harukopier.INI"),
// the course state files ("Harukopier.A.state"), the run log ("Harukopier.log")
// and its rolled-over file, and the temporary file of an atomic replace of any
// of them (".Harukopier.A.state.tmp-..." on POSIX). So the rule is one name
// pattern per folder, not a list that a new file must remember to join. Every
// run rewrites them, so when they lie inside a source they are copied but never
// taken for a change of it; nor is the own time of the folders that hold them.
class OwnFiles {
public:
    OwnFiles() = default;  // leaves nothing out
    // Finds the folders of the files as they are now. The run log is named on
    // its own for a log kept elsewhere than beside the settings file.
    OwnFiles(const std::filesystem::path& settingsFile, const std::filesystem::path& logFile);

    // Whether the folder holds one of the program's own files.
    bool HoldsOwnFiles(const platform::FileIdentity& folder) const;
    // Whether the entry `name` of `folder` is one of the program's own files.
    bool IsOwnFile(const platform::FileIdentity& folder, std::string_view name) const;

private:
    struct OwnNames {
        platform::FileIdentity folder;
        std::string prefix;  // every own name starts with it (or with a dot and it)
    };
    std::vector<OwnNames> m_names;
};

}  // namespace harukopier::backup
