// The Windows side of the small system services: OS error texts, UTF-8 <->
// UTF-16 and the rules of path text (the clock and the calendar are in
// calendar_win32.cpp).

#include <windows.h>

#include <climits>
#include <string_view>

#include "platform/path_text.h"
#include "platform/result.h"
#include "wide_text.h"

namespace harukopier::platform {

// ---- Wide text ----------------------------------------------------------

namespace win32 {

// The API takes the length as an int and treats a length of 0 as an error, so empty text and text
// over INT_MAX bytes give an empty string before the cast below.
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    const int inLength = static_cast<int>(utf8.size());
    // Without an output buffer the call only returns the number of UTF-16 units needed. The
    // explicit input length means no terminator is read or counted: the 2 bytes of U+00E9 give
    // length 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int inLength = static_cast<int>(wide.size());
    // With CP_UTF8 both default-character arguments must be null, or the call fails. A surrogate
    // pair, 2 units, counts as 4 bytes here.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace win32

// ---- OS errors ----------------------------------------------------------

namespace {

// The system's message for the code, without the trailing line break and period.
std::string SystemMessage(DWORD code) {
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // here, which is why the call gets the address of this pointer cast to wchar_t*. LocalFree
    // must release it.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A code without a system message still gives a readable text, such as "error 12345".
    if (length == 0 || buffer == nullptr) {
        return "error " + std::to_string(code);
    }
    std::wstring_view text(buffer, length);
    // "Access is denied.\r\n" loses its last three characters. Only the view shrinks; it points
    // into the system's buffer, so the conversion below has to come before LocalFree.
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
        text.remove_suffix(1);
    }
    std::string utf8 = win32::Utf8FromWide(text);
    ::LocalFree(buffer);
    return utf8;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

OsError LastOsError(std::string operation, std::string path) {
    // Read first, because the calls made while building the error text may overwrite the thread's
    // last error.
    const DWORD code = ::GetLastError();
    return OsErrorFromCode(static_cast<int>(code), std::move(operation), std::move(path));
}

OsError OsErrorFromCode(int code, std::string operation, std::string path) {
    // The cast back to DWORD restores codes above INT_MAX, which LastOsError passes on as negative
    // numbers.
    return OsError{code, SystemMessage(static_cast<DWORD>(code)), std::move(operation), std::move(path)};
}

// Windows reports a missing last component and a missing directory on the way to it with different
// codes; both count as not found.
bool OsError::IsNotFound() const {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// ---- Path text ----------------------------------------------------------

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    // Goes through UTF-16 because a path built from a narrow string would be read in the ANSI code
    // page.
    return std::filesystem::path(win32::WideFromUtf8(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return win32::Utf8FromWide(path.native());
}

// "Readme.TXT" and "readme.txt" are the same name. A failed comparison returns 0, which is not
// CSTR_EQUAL, so it counts as different.
bool SameEntryName(std::string_view a, std::string_view b) {
    const std::wstring wideA = win32::WideFromUtf8(a);
    const std::wstring wideB = win32::WideFromUtf8(b);
    // The file system's own rule: ordinal, ignoring case.
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\..." (drive and root) or "\\server\share" (UNC); "\x" and "C:x" are relative.
bool IsAbsolutePath(std::string_view utf8) {
    // The size test comes first, so that "C:" is turned down without reading a third character.
    if (utf8.size() >= 3 && IsDriveLetter(utf8[0]) && utf8[1] == ':' && IsPathSeparator(utf8[2])) {
        return true;
    }
    return utf8.size() >= 2 && IsPathSeparator(utf8[0]) && IsPathSeparator(utf8[1]);
}

}  // namespace harukopier::platform
