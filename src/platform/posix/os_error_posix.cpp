/*
 * Turns an errno value into an OsError carrying the system's own text for it.
 */
#include <cerrno>
#include <system_error>

#include "platform/result.h"

namespace harukopier::platform {

OsError LastOsError(std::string operation, std::string path) {
    // Copied first, because building the message in OsErrorFromCode may itself change errno.
    const int code = errno;
    return OsErrorFromCode(code, std::move(operation), std::move(path));
}

OsError OsErrorFromCode(int code, std::string operation, std::string path) {
    // system_category() gives strerror's text without strerror's shared buffer.
    return OsError{code, std::system_category().message(code), std::move(operation), std::move(path)};
}

bool OsError::IsNotFound() const {
    return code == ENOENT;
}

}  // namespace harukopier::platform
