/*
 * Decides file by file whether a new copy can share the earlier copy's file, and makes the hard
 * link; each false leaves the target to the caller.
 */
#include "backup/shared_files.h"

namespace harukopier::backup {

bool SameAsEarlier(const platform::FileFacts& source, std::string_view earlier) {
    if (earlier.empty()) {
        return false;
    }
    const auto found = platform::InspectFile(earlier);
    if (!found) {
        return false;
    }
    const platform::FileFacts& facts = found.value();
    // The dates must be equal: an earlier file that is newer than the source counts as different
    // too.
    return facts.size == source.size && facts.lastWriteTicks == source.lastWriteTicks &&
           facts.attributes == source.attributes;
}

bool LinkIfUnchanged(std::string_view source, std::string_view earlier, std::string_view target,
                     platform::SourceLinks links, RunTally& tally) {
    if (earlier.empty()) {
        return false;
    }
    const auto facts = platform::InspectFile(source, links);
    if (!facts || !SameAsEarlier(facts.value(), earlier)) {
        return false;
    }
    // The tally is touched after the link exists, so a refused link leaves it as it was.
    if (!platform::MakeHardLink(earlier, target)) {
        return false;
    }
    tally.Linked();
    tally.Observe(facts.value().lastWrite);
    return true;
}

}  // namespace harukopier::backup
