#include "backup/history.h"

#include <algorithm>
#include <iterator>
#include <optional>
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
                  char letter, std::string_view newest, const CourseState& state, RunTally& tally) {
    const int limit = store.GetInt(section, settings::key::kCountLimit, 0);
    if (limit < 1) {
        tally.log().Line(tally.course() + ": 保存数の上限 " + std::to_string(limit) +
                         " が 1 より小さいため、古いコピーは削除しません");
        return;
    }
    std::vector<std::string> history = CopyFoldersOldestFirst(destination, letter, state, tally);
    history.erase(std::remove(history.begin(), history.end(), newest), history.end());
    const auto keep = static_cast<std::size_t>(limit - 1);
    for (std::size_t i = 0; i + keep < history.size(); ++i) {
        (void)RemoveCopyFolder(destination, history[i], tally);
    }
}

bool RemoveCopyFolder(std::string_view destination, std::string_view name, RunTally& tally) {
    // Renamed first, so that a removal cut short leaves no half-deleted
    // folder with a copy folder's name; a copy that cannot be renamed stays whole.
    const std::string copy = platform::JoinPath(destination, name);
    const std::string leaving = copy + std::string(kRemovingSuffix);
    if (auto renamed = platform::RenameEntry(copy, leaving); !renamed) {
        tally.Fail(renamed.error());
        return false;
    }
    (void)RemoveTree(leaving, tally);
    return true;
}

std::vector<std::string> CopyFoldersOldestFirst(std::string_view destination, char letter,
                                                const CourseState& state, RunTally& tally) {
    std::vector<std::string> names = FoldersNamed(
        destination, [&](std::string_view name) { return IsCopyFolderName(name, letter); }, tally);
    // Fourteen digits of local time: the text order is the order of the stamps.
    std::sort(names.begin(), names.end());
    const std::string folder(destination);
    std::vector<std::string> known;
    for (const CopySummary& copy : state.copies) {
        if (std::binary_search(names.begin(), names.end(), copy.name) &&
            FindSummary(state, folder, copy.name) != nullptr &&
            std::find(known.begin(), known.end(), copy.name) == known.end()) {
            known.push_back(copy.name);
        }
    }
    std::vector<std::string> unknown;
    for (std::string& name : names) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            unknown.push_back(std::move(name));
        }
    }
    // The record's order, with each copy it does not know placed before the
    // first recorded copy whose name comes after its own: where the names and
    // the record agree, this is the order of the names.
    std::vector<std::string> history;
    history.reserve(known.size() + unknown.size());
    auto next = unknown.begin();
    for (std::string& name : known) {
        for (; next != unknown.end() && *next < name; ++next) {
            history.push_back(std::move(*next));
        }
        history.push_back(std::move(name));
    }
    history.insert(history.end(), std::make_move_iterator(next), std::make_move_iterator(unknown.end()));
    return history;
}

std::string NewestCopyFolder(std::string_view destination, char letter, const CourseState& state,
                             RunTally& tally) {
    std::vector<std::string> history = CopyFoldersOldestFirst(destination, letter, state, tally);
    return history.empty() ? std::string() : std::move(history.back());
}

platform::Result<FreshCopyFolder> MakeFreshCopyFolder(const platform::OpenFolder& destination, char letter,
                                                      platform::TimeValue moment) {
    // A minute of names: more runs than that of one course in one second the
    // program never makes.
    constexpr int kSecondsToTry = 60;
    std::optional<platform::OsError> lastError;
    for (int second = 0; second < kSecondsToTry; ++second) {
        const std::optional<std::string> name = CopyFolderName(letter, moment + second);
        if (!name) {
            break;
        }
        if (destination.Inspect(*name)) {
            continue;  // a finished copy has this name
        }
        auto partial = destination.CreateChild(*name + std::string(kPartialSuffix));
        if (partial) {
            return FreshCopyFolder{*name, std::move(partial).value()};
        }
        if (!platform::IsNameTaken(partial.error())) {
            return partial.error();
        }
        lastError = partial.error();
    }
    return lastError ? *lastError
                     : platform::OsError{0, "時刻からコピーフォルダーの名前を作れません",
                                         "コピーフォルダーの作成", destination.path()};
}

void RemoveLeftovers(std::string_view destination, char letter, RunTally& tally) {
    const std::vector<std::string> leftovers = FoldersNamed(
        destination,
        [&](std::string_view name) {
            return IsPartialCopyFolderName(name, letter) || IsRemovingCopyFolderName(name, letter);
        },
        tally);
    for (const auto& name : leftovers) {
        (void)RemoveTree(platform::JoinPath(destination, name), tally);
    }
}

}  // namespace harukopier::backup
