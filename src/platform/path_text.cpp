#include "platform/path_text.h"

namespace harukopier::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
    while (!name.empty() && IsPathSeparator(name.front())) {
        name.remove_prefix(1);
    }
    if (folder.empty()) {
        return std::string(name);
    }
    std::string joined(folder);
    if (!IsPathSeparator(joined.back())) {
        joined += kPathSeparator;
    }
    joined += name;
    return joined;
}

std::string FolderWithSeparator(std::string_view path) {
    // UTF-8 never uses a separator byte inside a multi-byte character, so a
    // plain backwards byte search is exact.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            return std::string(path.substr(0, i));
        }
    }
    return {};
}

}  // namespace harukopier::platform
