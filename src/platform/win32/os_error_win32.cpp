/*
 * Turns Win32 error codes into OsError values that carry the code, the system's text for it, the
 * operation and the path. LastOsError must run before any other call that could change the
 * thread's last error.
 */
#include <windows.h>

#include <string_view>

#include "platform/result.h"
#include "wide_text.h"

namespace harukopier::platform {

namespace {

// The system's message for the code, without the trailing line break and period.
std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // buffer, hence the cast; LocalFree must release it.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "error " + std::to_string(code);
    }
    std::wstring_view text(buffer, length);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
        text.remove_suffix(1);
    }
    // The view points into the system's buffer, so it is converted before that is freed.
    std::string utf8 = win32::Utf8FromWide(text);
    ::LocalFree(buffer);
    return utf8;
}

}  // namespace

OsError LastOsError(std::string operation, std::string path) {
    const DWORD code = ::GetLastError();
    return OsErrorFromCode(static_cast<int>(code), std::move(operation), std::move(path));
}

OsError OsErrorFromCode(int code, std::string operation, std::string path) {
    return OsError{code, SystemMessage(static_cast<DWORD>(code)), std::move(operation), std::move(path)};
}

bool OsError::IsNotFound() const {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace harukopier::platform
