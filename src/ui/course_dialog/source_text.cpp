/*
 * Converts a source between its shown and stored forms by swapping one separator for the other,
 * and finds what would keep a chosen path from surviving that round trip. The checks look at one
 * path at a time, before the paths are joined.
 */
#include "ui/course_dialog/source_text.h"

#include <cstddef>

#include "platform/path_text.h"
#include "settings/keys.h"
#include "ui/course_dialog/dialog_texts.h"

namespace harukopier::ui {

namespace {

// The search resumes behind each replaced piece, so inserted text is never searched again. `from`
// must not be empty, or the loop would never advance.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

std::string SourceFromStored(std::string_view stored) {
    return ReplaceAll(stored, settings::kListSeparator, kLineBreak);
}

std::string StoredFromSource(std::string_view source) {
    return ReplaceAll(source, kLineBreak, settings::kListSeparator);
}

std::string SourceFolderOf(std::string_view source) {
    // Without a line break find gives npos, and substr then takes the whole text as the one path.
    return platform::FolderWithSeparator(source.substr(0, source.find(kLineBreak)));
}

std::optional<std::string_view> UnstorableReason(std::string_view value, PathUse use) {
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        return text::kPathHasLineBreak;
    }
    if (use == PathUse::ListedFile && value.find('?') != std::string_view::npos) {
        return text::kListedFileHasQuestionMark;
    }
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // The empty check must come first, because front and back need at least one character.
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) {
        return text::kPathHasOuterBlank;
    }
    return std::nullopt;
}

}  // namespace harukopier::ui
