#pragma once
// The expected bytes of a settings file after one edit.

#include <gtest/gtest.h>

#include <string>

namespace harukopier::testing {

// `text` with the first `from` replaced by `to`; fails the test when `from` is not there.
inline std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace harukopier::testing
