/*
 * Tells the run's own output from the source by folder identity, not by path text: For looks both
 * folders up once, and LeavesOut compares each folder met with the result.
 */
#include "backup/source_scope.h"

#include "backup/copy_folder_name.h"

namespace harukopier::backup {

SourceScope SourceScope::For(std::string_view root, std::string_view destination) {
    SourceScope scope;
    const auto destinationInfo = platform::InspectFollowingLinks(destination);
    if (!destinationInfo) {
        return scope;  // no destination folder: nothing of it can be met
    }
    scope.m_destination = destinationInfo.value().identity;
    const auto rootInfo = platform::InspectFollowingLinks(root);
    scope.m_destinationIsRoot = rootInfo && rootInfo.value().identity == destinationInfo.value().identity;
    return scope;
}

bool SourceScope::LeavesOut(const platform::FileIdentity& folder, std::string_view name, bool inRoot) const {
    if (m_destination && folder == *m_destination) {
        return true;
    }
    // Below the root, or when the destination lies elsewhere, a folder with such a name is
    // ordinary data and stays in.
    return m_destinationIsRoot && inRoot && IsAnyCopyFolderName(name);
}

}  // namespace harukopier::backup
