#include "platform/path_text.h"

namespace harukopier::platform {

// POSIX paths are byte strings; the program's paths are UTF-8 bytes already.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return path.native();
}

bool IsPathSeparator(char c) {
    return c == '/';
}

bool SameEntryName(std::string_view a, std::string_view b) {
    return a == b;
}

bool IsAbsolutePath(std::string_view utf8) {
    return !utf8.empty() && utf8.front() == '/';
}

}  // namespace harukopier::platform
