// The POSIX side of the small system services: the clock, the C library's
// calendar calls, OS error texts and the rules of path text.

#include <time.h>

#include <cerrno>
#include <system_error>

#include "platform/calendar_shim.h"
#include "platform/clock.h"
#include "platform/path_text.h"
#include "platform/result.h"

namespace harukopier::platform {

// ---- Clock and calendar -------------------------------------------------

TimeValue SystemClock::Now() const {
    return static_cast<TimeValue>(::time(nullptr));
}

namespace detail {

std::optional<std::tm> LocalTimeOf(TimeValue moment) {
    static_assert(sizeof(time_t) >= sizeof(TimeValue), "64-bit time_t required");
    const time_t value = static_cast<time_t>(moment);
    std::tm fields{};
    if (::localtime_r(&value, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields;
}

TimeValue MakeLocalTime(std::tm& fields) {
    return static_cast<TimeValue>(::mktime(&fields));
}

}  // namespace detail

void ReloadTimeZone() {
    ::tzset();
}

// ---- OS errors ----------------------------------------------------------

OsError LastOsError(std::string operation, std::string path) {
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

// ---- Path text ----------------------------------------------------------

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
