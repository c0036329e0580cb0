/*
 * Builds and recognises the folder names that tie a backup copy to its course and its moment. The
 * builder passes its own result through the recogniser, so a name it returns is one that later
 * matching accepts. Suffixed forms are checked by splitting the name at a fixed length and testing
 * the front part as a finished name. No state is kept between calls.
 */
#include "backup/copy_folder_name.h"

#include <algorithm>
#include <array>

namespace harukopier::backup {

namespace {

constexpr std::size_t kStampDigits = 14;
// 20 characters; the 5 must follow the length of kCopyFolderPrefix, or CopyFolderName rejects
// every name it builds.
constexpr std::size_t kNameLength = 5 + 1 + kStampDigits;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "Kobex" + one letter accepted by `letterOk` + 14 digits, exactly.
template <class LetterOk>
bool MatchesCopyFolder(std::string_view name, LetterOk letterOk) {
    // The length test comes first, so the index and the substr calls stay in range.
    if (name.size() != kNameLength || name.substr(0, kCopyFolderPrefix.size()) != kCopyFolderPrefix ||
        !letterOk(name[kCopyFolderPrefix.size()])) {
        return false;
    }
    const std::string_view digits = name.substr(kCopyFolderPrefix.size() + 1);
    return std::all_of(digits.begin(), digits.end(), IsDigit);
}

}  // namespace

std::optional<std::string> CopyFolderName(char letter, platform::TimeValue moment) {
    if (!IsAsciiLetter(letter) && !IsDigit(letter)) {
        return std::nullopt;  // the name would not be one folder name
    }
    std::string name(kCopyFolderPrefix);
    name += letter;
    // Each field formatted by itself, as the recorded times are.
    static constexpr std::array<const char*, 6> kFields{"%Y", "%m", "%d", "%H", "%M", "%S"};
    for (const char* field : kFields) {
        name += platform::FormatLocal(moment, field);
    }
    // Catches a moment whose fields do not give 14 digits: a five-digit year makes 21 characters,
    // hence nullopt.
    if (!IsCopyFolderName(name, letter)) {
        return std::nullopt;
    }
    return name;
}

bool IsCopyFolderName(std::string_view name, char letter) {
    return MatchesCopyFolder(name, [letter](char c) { return c == letter; });
}

namespace {

// The whole name is a copy folder name of `letter` followed by `suffix`.
bool IsSuffixedCopyFolderName(std::string_view name, char letter, std::string_view suffix) {
    // With ".partial" only 28 characters pass; shorter names stop here, before substr(kNameLength)
    // could throw.
    return name.size() == kNameLength + suffix.size() && name.substr(kNameLength) == suffix &&
           IsCopyFolderName(name.substr(0, kNameLength), letter);
}

}  // namespace

bool IsPartialCopyFolderName(std::string_view name, char letter) {
    return IsSuffixedCopyFolderName(name, letter, kPartialSuffix);
}

bool IsRemovingCopyFolderName(std::string_view name, char letter) {
    return IsSuffixedCopyFolderName(name, letter, kRemovingSuffix);
}

bool IsAnyCopyFolderName(std::string_view name) {
    // At most one suffix is cut, so a name ending in ".partial.removing" stays too long and fails
    // below.
    for (const std::string_view suffix : {kPartialSuffix, kRemovingSuffix}) {
        if (name.size() == kNameLength + suffix.size() && name.substr(kNameLength) == suffix) {
            name = name.substr(0, kNameLength);
            break;
        }
    }
    return MatchesCopyFolder(name, IsAsciiLetter);
}

}  // namespace harukopier::backup
