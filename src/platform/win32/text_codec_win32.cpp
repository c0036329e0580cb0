/*
 * Converts text between UTF-8 and Shift-JIS by way of UTF-16, and fails rather than put in a
 * substitute character. Both public functions chain ToWide and FromWide and hand down a name for
 * the operation, which ends up in the error. Encoding also decodes its own result and compares it
 * with the first UTF-16 text before returning it.
 */
#include <windows.h>

#include <climits>

#include "platform/text_codec.h"

namespace harukopier::platform {

namespace {

constexpr UINT kShiftJis = 932;

// Strict decoding: an invalid or cut-off sequence fails instead of becoming U+FFFD.
Result<std::wstring> ToWide(UINT codePage, std::string_view text, const char* operation) {
    // Empty text is a valid input and has to be answered here, since the API reports a length of 0
    // as an error.
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > INT_MAX) {
        return OsErrorFromCode(ERROR_NOT_ENOUGH_MEMORY, operation, {});
    }
    const int inLength = static_cast<int>(text.size());
    const int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), inLength, nullptr, 0);
    if (length <= 0) {
        return LastOsError(operation, {});
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    // The buffer has exactly the measured size, so a different count means the conversion did not
    // complete.
    if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), inLength, wide.data(), length) !=
        length) {
        return LastOsError(operation, {});
    }
    return wide;
}

// Strict encoding: a character without an exact equivalent (no best fit, no
// default character) fails. UTF-8 does not take the used-default flag.
Result<std::string> FromWide(UINT codePage, std::wstring_view wide, const char* operation) {
    if (wide.empty()) {
        return std::string();
    }
    if (wide.size() > INT_MAX) {
        return OsErrorFromCode(ERROR_NOT_ENOUGH_MEMORY, operation, {});
    }
    // The two code pages need different strict flags: for UTF-8 a lone surrogate makes the call
    // itself fail, while for Shift-JIS a character without an equivalent only sets usedDefault.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int inLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), inLength, nullptr, 0, nullptr,
                                             utf8 ? nullptr : &usedDefault);
    if (length <= 0) {
        return LastOsError(operation, {});
    }
    // The call succeeds even when it had to use the default character, so its length alone does
    // not show the loss.
    if (usedDefault) {
        return OsErrorFromCode(ERROR_NO_UNICODE_TRANSLATION, operation, {});
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), inLength, text.data(), length, nullptr,
                              utf8 ? nullptr : &usedDefault) != length ||
        usedDefault) {
        return OsErrorFromCode(ERROR_NO_UNICODE_TRANSLATION, operation, {});
    }
    return text;
}

}  // namespace

Result<std::string> Utf8ToShiftJis(std::string_view utf8) {
    constexpr const char* kOperation = "encode as Shift-JIS";
    auto wide = ToWide(CP_UTF8, utf8, kOperation);
    // The error is wrapped anew because the wide result has another type than the one returned
    // here; the encoded result below can be returned as it is.
    if (!wide) {
        return wide.error();
    }
    auto encoded = FromWide(kShiftJis, wide.value(), kOperation);
    if (!encoded) {
        return encoded;
    }
    // Same rule as on Linux: only an exact round trip counts as expressible.
    auto back = ToWide(kShiftJis, encoded.value(), kOperation);
    // The decoded value is read only after the decoding is known to have succeeded.
    if (!back || back.value() != wide.value()) {
        return OsErrorFromCode(ERROR_NO_UNICODE_TRANSLATION, kOperation, {});
    }
    return encoded;
}

Result<std::string> ShiftJisToUtf8(std::string_view shiftJis) {
    constexpr const char* kOperation = "decode Shift-JIS";
    auto wide = ToWide(kShiftJis, shiftJis, kOperation);
    if (!wide) {
        return wide.error();
    }
    return FromWide(CP_UTF8, wide.value(), kOperation);
}

}  // namespace harukopier::platform
