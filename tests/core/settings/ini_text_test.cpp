#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace harukopier::settings::ini_text {
namespace {

TEST(IniTextTest, LeadingIntTakesSignAndDigitsAtTheStartAndSaturates) {
    struct Case {
        std::string_view text;
        int expected;
    };
    const Case cases[] = {
        {"07", 7},
        {"x1", 0},
        {"", 0},
        {"-12", -12},
        {"+3", 3},
        {"12abc", 12},
        {"- 5", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingInt(c.text), c.expected) << c.text;
    }
}

TEST(IniTextTest, NamesEqualFoldsAsciiLettersOnly) {
    EXPECT_TRUE(NamesEqual("yEar", "YEAR"));
    EXPECT_TRUE(NamesEqual("KobexProf A", "kobexprof a"));
    EXPECT_FALSE(NamesEqual("yEar", "yEar2"));
    EXPECT_FALSE(NamesEqual("_", "\x7f"));  // '_' is not a letter: no folding around it
    // Two UTF-8 sequences that differ by 0x20 in a continuation byte stay different.
    EXPECT_FALSE(NamesEqual("\xC3\xA9", "\xC3\x89"));  // é and É
}

TEST(IniTextTest, ClosingBracketIsNeverTheSecondByteOfAShiftJisCharacter) {
    // 0x81 0x5D is one double-byte character whose second byte is ']'.
    EXPECT_EQ(LastClosingBracket("[a\x81]", 1, true), std::string_view::npos);
    EXPECT_EQ(LastClosingBracket("[a\x81]]", 1, true), 4U);
    EXPECT_EQ(LastClosingBracket("[a]b]", 1, true), 4U);
    // In UTF-8 every ']' byte is a character.
    EXPECT_EQ(LastClosingBracket("[a\x81]", 1, false), 3U);
    // A lead byte at the end of the text is a character of its own.
    EXPECT_EQ(ShiftJisCharLength("\x83", 0), 1U);
    EXPECT_EQ(ShiftJisCharLength("\x83\x5c", 0), 2U);
    EXPECT_EQ(ShiftJisCharLength("\x83\x0d", 0), 1U);
}

TEST(IniTextTest, Utf8ValidityIsStrict) {
    EXPECT_TRUE(IsUtf8("plain"));
    EXPECT_TRUE(IsUtf8("表ソ能 é 🎉"));
    EXPECT_FALSE(IsUtf8("\xff"));
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong '/'
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsUtf8("\xE3\x81"));          // cut off
    EXPECT_FALSE(IsUtf8("\x95\x5c"));          // Shift-JIS bytes
}

}  // namespace
}  // namespace harukopier::settings::ini_text
