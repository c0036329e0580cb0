/*
 * Works on raw bytes held in string views, keeps no state and changes none of its input.
 * Byte-range tests feed two character measurers, one for UTF-8 and one for Shift-JIS, and the
 * scans over whole texts advance by the lengths these return so that they stay on character
 * boundaries. Bytes go through an unsigned conversion before any range test, since a plain char
 * may be negative from 0x80 up.
 */
#include "settings/ini_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace harukopier::settings::ini_text {

namespace {

unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes and must not
// swallow the byte after them.
bool IsShiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsShiftJisTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (Byte(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    const unsigned char b = Byte(text[pos]);
    if (b < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1Fu;
        minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0Fu;
        minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Subtracting keeps the test free of overflow, given pos < text.size(), and stops the loop
    // below from reading past the end of a cut-off character.
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = Byte(text[pos + k]);
        if (!IsContinuation(c)) {
            return 0;
        }
        code = (code << 6) | (c & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives code 0, below the minimum 0x800,
    // and ED A0 80 gives 0xD800, a surrogate.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

namespace {

// The length in bytes of the longest character of `text` (1 for ASCII alone);
// nullopt when the text is not valid UTF-8.
std::optional<std::size_t> LongestUtf8Char(std::string_view text) {
    std::size_t longest = text.empty() ? 0 : 1;
    for (std::size_t i = 0; i < text.size();) {
        if (Byte(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8CharLength(text, i);
        if (length == 0) {
            return std::nullopt;
        }
        longest = std::max(longest, length);
        i += length;
    }
    return longest;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    return LongestUtf8Char(text).has_value();
}

bool IsWideUtf8(std::string_view text) {
    // Invalid text counts as 0, the same as empty text, so neither is wide.
    return LongestUtf8Char(text).value_or(0) >= 3;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t ShiftJisCharLength(std::string_view text, std::size_t pos) {
    if (pos + 1 < text.size() && IsShiftJisLead(Byte(text[pos])) && IsShiftJisTrail(Byte(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

std::size_t LastClosingBracket(std::string_view text, std::size_t from, bool shiftJis) {
    if (!shiftJis) {
        // A plain byte search is enough here, as every byte of a multi-byte UTF-8 character is
        // 0x80 or above.
        const std::size_t found = text.rfind(']');
        return (found != std::string_view::npos && found >= from) ? found : std::string_view::npos;
    }
    std::size_t last = std::string_view::npos;
    // The walk goes forward from `from`, which must be a character boundary, because a trail byte
    // can't be told from a single one when read backwards. In 83 5D 5D the first 5D is skipped as
    // a trail byte and the result is from + 2.
    for (std::size_t i = from; i < text.size(); i += ShiftJisCharLength(text, i)) {
        if (text[i] == ']') {
            last = i;
        }
    }
    return last;
}

int LeadingInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign so that INT_MIN is reachable, then saturate.
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once the limit is reached further digits are skipped but still consumed, so value never
        // exceeds 21474836479 and cannot overflow, however long the number.
        if (value < kLimit) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        return value >= kLimit ? INT_MIN : static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace harukopier::settings::ini_text
