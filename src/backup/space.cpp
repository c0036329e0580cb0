#include "backup/space.h"

#include <charconv>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "backup/file_list.h"
#include "backup/history.h"
#include "backup/shared_files.h"
#include "backup/source_scope.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;

constexpr std::uint64_t kBlock = 4096;

std::uint64_t InBlocks(std::uint64_t bytes) {
    return (bytes + kBlock - 1) / kBlock * kBlock;
}

std::uint64_t FileCost(const platform::FileFacts& facts, std::string_view earlier) {
    return SameAsEarlier(facts, earlier) ? 0 : InBlocks(facts.size);
}

std::string Joined(const std::string& folder, std::string_view name) {
    return folder.empty() ? std::string() : platform::JoinPath(folder, name);
}

std::uint64_t FolderBytes(const std::string& root, std::string_view destination,
                          const std::string& earlierCopy) {
    struct Pending {
        std::string source;
        std::string earlier;
    };
    const SourceScope scope = SourceScope::For(root, destination);
    std::uint64_t bytes = 0;
    std::vector<Pending> pending{{root, earlierCopy}};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        const bool inRoot = folder.source == root;
        auto entries = platform::ListFolder(folder.source);
        if (!entries) {
            continue;
        }
        for (const auto& entry : entries.value()) {
            if (entry.IsDots()) {
                continue;
            }
            std::string path = platform::JoinPath(folder.source, entry.name);
            std::string earlier = Joined(folder.earlier, entry.name);
            if (entry.kind == EntryKind::File) {
                if (const auto facts = platform::InspectFile(path)) {
                    bytes += FileCost(facts.value(), earlier);
                }
            } else if (entry.kind == EntryKind::Folder) {
                const auto info = platform::InspectEntry(path);
                if (info && info.value().kind == EntryKind::Folder &&
                    !scope.LeavesOut(info.value().identity, entry.name, inRoot)) {
                    bytes += kBlock;
                    pending.push_back({std::move(path), std::move(earlier)});
                }
            }
        }
    }
    return bytes;
}

// The capacity limit in bytes; nullopt (logged) when the stored text is no
// whole number of gigabytes from 1 up.
std::optional<std::uint64_t> CapacityLimit(const settings::ProfileStore& store, std::string_view section,
                                           RunTally& tally) {
    const std::string text = store.GetString(section, settings::key::kCapacityLimit, "");
    std::uint64_t gigabytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), gigabytes);
    constexpr std::uint64_t kMostGigabytes = std::uint64_t{1} << 30;
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || gigabytes < 1 ||
        gigabytes > kMostGigabytes) {
        tally.log().Line(tally.course() + ": 容量の上限 " + Quoted(text) +
                         " がギガ単位の数ではないため、容量では古いコピーを削除しません");
        return std::nullopt;
    }
    return gigabytes * kGigabyte;
}

using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // volume, object

// Identities and sizes of the files of one copy folder.
std::map<FileKey, std::uint64_t> FilesOfCopy(const std::string& copy, EventPump* pump) {
    std::map<FileKey, std::uint64_t> files;
    std::vector<std::string> pending{copy};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        auto entries = platform::ListFolder(folder);
        if (!entries) {
            continue;
        }
        if (pump != nullptr) {
            pump->PumpOne();
        }
        for (const auto& entry : entries.value()) {
            if (entry.IsDots()) {
                continue;
            }
            std::string path = platform::JoinPath(folder, entry.name);
            if (entry.kind == EntryKind::Folder) {
                pending.push_back(std::move(path));
            } else if (entry.kind == EntryKind::File) {
                if (const auto facts = platform::InspectFile(path)) {
                    const auto& id = facts.value().identity;
                    files[{id.volume, id.object}] = facts.value().size;
                }
            }
        }
    }
    return files;
}

}  // namespace

std::uint64_t BytesToWrite(const SourcePlan& plan, std::string_view destination,
                           std::string_view earlierCopy) {
    const std::string earlier(earlierCopy);
    std::uint64_t bytes = kBlock;  // the copy folder itself
    if (plan.copyList) {
        for (const auto& path : plan.listPaths) {
            const std::string_view name = ListedFileName(path);
            if (!platform::IsAbsolutePath(path) || name.empty()) {
                continue;
            }
            if (const auto facts = platform::InspectFile(path, platform::SourceLinks::Follow)) {
                bytes += FileCost(facts.value(), Joined(earlier, name));
            }
        }
    }
    if (plan.copyFolder && plan.folderInfo) {
        bytes += FolderBytes(plan.folder, destination, earlier);
    }
    return bytes;
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1024;
    if (bytes < kKilo) {
        return std::to_string(bytes) + " バイト";
    }
    const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    // Tenths of the unit, rounded down, so that a shown free space is never more than there is.
    std::uint64_t unit = kKilo;
    std::size_t index = 0;
    while (index + 1 < std::size(units) && bytes / unit >= kKilo) {
        unit *= kKilo;
        ++index;
    }
    const std::uint64_t tenths = bytes / unit * 10 + bytes % unit * 10 / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[index];
}

bool LimitCapacity(const settings::ProfileStore& store, std::string_view section,
                   std::string_view destination, char letter, std::string_view newest, EventPump* pump,
                   RunTally& tally) {
    const std::optional<std::uint64_t> limit = CapacityLimit(store, section, tally);
    if (!limit) {
        return false;
    }
    std::vector<std::string> names = CopyFoldersOldestFirst(destination, letter, tally);
    std::vector<std::map<FileKey, std::uint64_t>> copies;
    std::map<FileKey, int> sharedBy;  // how many copies hold each file
    std::uint64_t total = 0;
    for (const auto& name : names) {
        copies.push_back(FilesOfCopy(platform::JoinPath(destination, name), pump));
        for (const auto& [key, size] : copies.back()) {
            if (sharedBy[key]++ == 0) {
                total += size;
            }
        }
    }
    for (std::size_t i = 0; i < names.size() && total > *limit; ++i) {
        if (names[i] == newest || !RemoveCopyFolder(destination, names[i], tally)) {
            continue;
        }
        for (const auto& [key, size] : copies[i]) {
            if (--sharedBy[key] == 0) {
                total -= size;
            }
        }
    }
    std::uint64_t newestBytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == newest) {
            for (const auto& [key, size] : copies[i]) {
                newestBytes += size;
            }
        }
    }
    if (newestBytes <= *limit) {
        return false;
    }
    tally.log().Line(tally.course() + ": 最新のコピー " + std::string(newest) + " だけで " +
                     SizeText(newestBytes) + " あり、容量の上限 " + SizeText(*limit) +
                     " を超えています。最新のコピーは削除しません");
    return true;
}

}  // namespace harukopier::backup
