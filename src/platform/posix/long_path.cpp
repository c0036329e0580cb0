#include "long_path.h"

#include <cerrno>
#include <climits>

namespace harukopier::platform::posix {

namespace {

// Each piece handed to one call stays below the kernel's limit, its NUL included.
constexpr std::size_t kLongestPiece = PATH_MAX - 1;

}  // namespace

PathAt::PathAt(std::string_view path) : m_rest(path) {
    while (m_rest.size() > kLongestPiece) {
        // The longest leading run of whole names that one call takes.
        const std::size_t cut = m_rest.rfind('/', kLongestPiece - 1);
        if (cut == std::string::npos || cut + 1 >= m_rest.size()) {
            return;  // one name alone is too long: the call itself says so
        }
        const std::string piece = cut == 0 ? std::string("/") : m_rest.substr(0, cut);
        // O_PATH: the folder is only a place to start from; no right to read it is needed.
        UniqueFd next(::openat(folder(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.valid()) {
            m_error = errno;
            return;
        }
        m_folder = std::move(next);
        m_rest.erase(0, cut + 1);
    }
}

}  // namespace harukopier::platform::posix
