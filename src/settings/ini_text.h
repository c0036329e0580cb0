#pragma once
// Byte-level helpers of the settings-file parser: blanks, letter case, character
// boundaries in Shift-JIS, UTF-8 validity and the integer form of a value.

#include <cstddef>
#include <string_view>

namespace harukopier::settings::ini_text {

// Spaces and tabs, the blanks that surround names and values.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text);

bool IsAscii(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// Strict UTF-8 that holds at least one character of three or four bytes, as all
// of Japanese does. Two-byte characters alone are no sign: a pair of Shift-JIS
// half-width katakana such as ﾃｽ (0xC3 0xBD) is also UTF-8 for ý, while Shift-JIS
// text that passes for longer UTF-8 characters all through a line is rare.
bool IsWideUtf8(std::string_view text);

// The length (1 to 4) of the strict UTF-8 character that starts at `pos`
// (pos < text.size()), or 0 when no valid character starts there.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);

// Equality of two UTF-8 names, ignoring the case of ASCII letters only (bytes of
// multi-byte characters are never folded).
bool NamesEqual(std::string_view a, std::string_view b);

// The length (1 or 2) of the Shift-JIS character that starts at `pos`: a lead
// byte followed by a valid trail byte makes two, anything else one.
std::size_t ShiftJisCharLength(std::string_view text, std::size_t pos);

// Position of the last ']' that is a character of its own, or npos. In Shift-JIS
// a ']' that is the second byte of a double-byte character does not count.
std::size_t LastClosingBracket(std::string_view text, std::size_t from, bool shiftJis);

// An optional sign and the decimal digits at the start of `text`, saturated to
// the int range; 0 when there are no digits.
int LeadingInt(std::string_view text);

}  // namespace harukopier::settings::ini_text
