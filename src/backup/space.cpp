#include "backup/space.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backup/history.h"
#include "backup/source_plan.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup {

namespace {

using platform::EntryKind;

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

struct FileKeyHash {
    std::size_t operator()(const platform::FileIdentity& id) const {
        return std::hash<std::uint64_t>()(id.object * 31 + id.volume);
    }
};
using FileSizes = std::unordered_map<platform::FileIdentity, std::uint64_t, FileKeyHash>;

// Identities and sizes of the files of one copy folder.
FileSizes FilesOfCopy(const std::string& copy, EventPump* pump) {
    FileSizes files;
    std::vector<std::string> pending{copy};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        auto entries = platform::ListFolder(folder, platform::ListDetail::WithFacts);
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
            if (entry.kind == EntryKind::Folder) {
                pending.push_back(platform::JoinPath(folder, entry.name));
            } else if (entry.kind == EntryKind::File) {
                files[entry.facts.identity] = entry.facts.size;
            }
        }
    }
    return files;
}

std::uint64_t Sum(const FileSizes& files) {
    std::uint64_t bytes = 0;
    for (const auto& [id, size] : files) {
        bytes += size;
    }
    return bytes;
}

std::uint64_t SharedBytes(const FileSizes& one, const FileSizes& other) {
    std::uint64_t bytes = 0;
    for (const auto& [id, size] : one) {
        if (other.count(id) != 0) {
            bytes += size;
        }
    }
    return bytes;
}

}  // namespace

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

void SumUpCopies(std::string_view destination, char letter, EventPump* pump, RunTally& tally,
                 CourseState& state, bool walkMissing) {
    const std::string folder(destination);
    const std::vector<std::string> names = CopyFoldersOldestFirst(destination, letter, state, tally);
    std::vector<CopySummary> copies;
    copies.reserve(names.size());
    // Only the files of the copy before are kept while walking: a walk holds
    // at most two copies' files, whatever the history's length.
    std::optional<FileSizes> previousFiles;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string previous = i > 0 ? names[i - 1] : std::string();
        const CopySummary* known = FindSummary(state, folder, names[i]);
        const bool sizesHold = known != nullptr && SizesStillHold(*known, folder);
        if (sizesHold && (known->previous == previous || i == 0)) {
            // The oldest copy shares with none before it.
            copies.push_back(*known);
            copies.back().previous = previous;
            copies.back().shared = i == 0 ? 0 : known->shared;
            previousFiles.reset();
            continue;
        }
        if (!walkMissing) {
            if (known != nullptr) {
                // Its share with the copy now before it is not known: walked when needed.
                copies.push_back(*known);
                copies.back().previous.clear();
                copies.back().shared = 0;
                if (!sizesHold) {
                    copies.back().changed = -1;  // edited since: its sizes are walked when needed
                }
            }
            previousFiles.reset();
            continue;
        }
        const std::string path = platform::JoinPath(folder, names[i]);
        FileSizes files = FilesOfCopy(path, pump);
        CopySummary summary;
        summary.name = names[i];
        if (const auto info = platform::InspectEntry(path)) {
            summary.identity = info.value().identity;
            summary.changed = info.value().lastChange;
        }
        summary.started = known != nullptr ? known->started : 0;
        summary.bytes = Sum(files);
        summary.previous = previous;
        if (i > 0) {
            if (!previousFiles) {
                previousFiles = FilesOfCopy(platform::JoinPath(folder, previous), pump);
            }
            summary.shared = SharedBytes(files, *previousFiles);
        }
        copies.push_back(std::move(summary));
        previousFiles = std::move(files);
    }
    state.destination = folder;
    state.copies = std::move(copies);
}

bool LimitCapacity(const settings::ProfileStore& store, std::string_view section,
                   std::string_view destination, char letter, std::string_view newest, EventPump* pump,
                   RunTally& tally, CourseState& state) {
    const std::optional<std::uint64_t> limit = CapacityLimit(store, section, tally);
    if (!limit) {
        return false;
    }
    SumUpCopies(destination, letter, pump, tally, state, true);
    std::vector<CopySummary>& copies = state.copies;
    // Each copy adds what it does not share with the copy before it; links go
    // only from a copy to the one before it, so that counts every file once.
    std::uint64_t total = 0;
    for (const CopySummary& copy : copies) {
        total += copy.bytes - std::min(copy.shared, copy.bytes);
    }
    for (std::size_t i = 0; i < copies.size() && total > *limit;) {
        if (copies[i].name == newest || !RemoveCopyFolder(destination, copies[i].name, tally)) {
            ++i;
            continue;
        }
        // What it shares with a neighbour stays. With both neighbours left the
        // two shares may overlap: the larger one is taken, which never counts
        // more as freed than is (so no copy too many goes for it).
        std::uint64_t stays = copies[i].shared;
        if (i + 1 < copies.size()) {
            stays = std::max(stays, copies[i + 1].shared);
            // The copy after it now follows another one: its share is known
            // again after a walk (none is needed when it became the oldest).
            copies[i + 1].previous.clear();
            copies[i + 1].shared = 0;
        }
        total -= std::min(total, copies[i].bytes - std::min(stays, copies[i].bytes));
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::uint64_t newestBytes = 0;
    for (const CopySummary& copy : copies) {
        if (copy.name == newest) {
            newestBytes = copy.bytes;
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

bool HardLinksWorkIn(const platform::OpenFolder& folder, RunTally& tally) {
    const std::string file = folder.PathOf(".harukopier-link-test");
    const std::string link = folder.PathOf(".harukopier-link-test-2");
    if (auto made = platform::AppendToFile(file, ""); !made) {
        return true;  // the copy itself finds out what is wrong with the destination
    }
    const bool linked = platform::MakeHardLink(file, link).ok();
    for (const std::string& path :
         linked ? std::vector<std::string>{link, file} : std::vector<std::string>{file}) {
        if (auto removed = platform::RemoveFile(path); !removed) {
            tally.FailAtDestination(removed.error());
        }
    }
    return linked;
}

}  // namespace harukopier::backup
