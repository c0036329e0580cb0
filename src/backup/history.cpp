#include "backup/history.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backup/copy_folder_name.h"
#include "backup/remove_tree.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup {

namespace {

// Names of the real folders (not links) in `destination` that `matches` accepts.
template <class Matches>
std::vector<std::string> FoldersNamed(std::string_view destination, Matches matches, RunTally& tally) {
    std::vector<std::string> names;
    auto entries = platform::ListFolder(destination);
    if (!entries) {
        tally.Fail(entries.error());
        return names;
    }
    for (auto& entry : entries.value()) {
        if (entry.kind == platform::EntryKind::Folder && matches(entry.name)) {
            names.push_back(std::move(entry.name));
        }
    }
    return names;
}

}  // namespace

void PruneHistory(const settings::ProfileStore& store, std::string_view section, std::string_view destination,
                  char letter, std::string_view newest, RunTally& tally) {
    const int limit = store.GetProfileInt(section, settings::key::kCountLimit, 0);
    if (limit < 1) {
        tally.log().Line(tally.course() + ": count limit " + std::to_string(limit) +
                         " is below 1; nothing removed");
        return;
    }
    std::vector<std::string> older = FoldersNamed(
        destination, [&](std::string_view name) { return IsCopyFolderName(name, letter) && name != newest; },
        tally);
    // Fourteen digits of local time: the text order is the order of the stamps.
    std::sort(older.begin(), older.end(), std::greater<>());
    const auto keep = static_cast<std::size_t>(limit - 1);
    for (std::size_t i = keep; i < older.size(); ++i) {
        (void)RemoveTree(platform::JoinPath(destination, older[i]), tally);
    }
}

void RemoveLeftoverPartials(std::string_view destination, char letter, RunTally& tally) {
    const std::vector<std::string> partials = FoldersNamed(
        destination, [&](std::string_view name) { return IsPartialCopyFolderName(name, letter); }, tally);
    for (const auto& name : partials) {
        (void)RemoveTree(platform::JoinPath(destination, name), tally);
    }
}

}  // namespace harukopier::backup
