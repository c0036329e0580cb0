#include "backup/file_list.h"

#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup {

// The texts are UTF-8: no byte of a multi-byte character can equal '?' or a
// separator, so plain byte searches find only real separators (the Shift-JIS
// second bytes that equal '\' were decoded when the settings file was read).

std::vector<std::string> SplitFileList(std::string_view list) {
    std::vector<std::string> paths;
    while (true) {
        const std::size_t at = list.find(settings::kListSeparator);
        const std::string_view piece = list.substr(0, at);
        if (!piece.empty()) {
            paths.emplace_back(piece);
        }
        if (at == std::string_view::npos) {
            return paths;
        }
        list.remove_prefix(at + settings::kListSeparator.size());
    }
}

std::string_view ListedFileName(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (platform::IsPathSeparator(path[i - 1])) {
            return path.substr(i);
        }
    }
    return {};
}

std::string FolderOfListedFile(std::string_view path) {
    return WithoutTrailingSeparators(platform::FolderWithSeparator(path));
}

std::string WithoutTrailingSeparators(std::string_view folder) {
    std::string trimmed(folder);
    while (trimmed.size() > 1 && platform::IsPathSeparator(trimmed.back()) &&
           trimmed[trimmed.size() - 2] != ':') {
        trimmed.pop_back();
    }
    return trimmed;
}

std::string WatchedFolderOfList(const std::vector<std::string>& paths) {
    return paths.empty() ? std::string() : FolderOfListedFile(paths.front());
}

std::optional<LinkDates> OwnDatesOfListedLink(std::string_view path) {
    const auto own = platform::InspectEntry(path);
    if (!own || own.value().kind != platform::EntryKind::Link) {
        return std::nullopt;
    }
    return LinkDates{own.value().lastWrite, own.value().lastChange};
}

}  // namespace harukopier::backup
