#pragma once
// What of a folder source belongs to the backup. The course's destination may
// lie inside the source (or be the source folder itself); the run's own output
// must then be neither copied again nor counted as a change of the source.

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

}  // namespace harukopier::backup
