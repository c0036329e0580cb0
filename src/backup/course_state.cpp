/*
 * Turns a course's state into tab-separated lines and back, and checks remembered copies against
 * the folders on disk. Each line starts with a tag that decides how the rest is read; a line with
 * an unknown tag or a malformed copy record is passed over, and the remaining lines still count.
 * Reader and writer share the tags and the order of the fields, so a change to one needs the same
 * change in the other. The lookups at the end accept a summary only if the folder's present
 * identity matches the recorded one.
 */
#include "backup/course_state.h"

#include <charconv>
#include <string_view>

#include "platform/path_text.h"
#include "platform/settings_file_io.h"

namespace harukopier::backup {

namespace {

constexpr std::string_view kHeader =
    "# Harukopier: what the runs of this course keep for themselves (not settings; safe to delete)\n";
constexpr std::string_view kDestinationTag = "destination";
constexpr std::string_view kCopyTag = "copy";
constexpr std::string_view kUnreadableTag = "unreadable";
constexpr std::string_view kRecordedTag = "recorded";

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives "a", "" and "b". The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

template <class Number>
bool ReadNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field: "12x" stops at the x and is refused, as are an empty
    // field and a value too large for the type.
    return error == std::errc() && end == text.data() + text.size();
}

// "copy", name, volume, object, started, bytes, previous, shared and, since
// copies edited by hand are told apart, the folder's last change (a line
// without it is a summary whose sizes are walked again once).
bool ReadCopy(const std::vector<std::string_view>& fields, CopySummary& copy) {
    if (fields.size() != 8 && fields.size() != 9) {
        return false;
    }
    copy.name = fields[1];
    copy.previous = fields[6];
    // With eight fields `changed` keeps its default of -1, which SizesStillHold refuses.
    return !copy.name.empty() && ReadNumber(fields[2], copy.identity.volume) &&
           ReadNumber(fields[3], copy.identity.object) && ReadNumber(fields[4], copy.started) &&
           ReadNumber(fields[5], copy.bytes) && ReadNumber(fields[7], copy.shared) &&
           (fields.size() == 8 || ReadNumber(fields[8], copy.changed));
}

// A path that holds a line break cannot be one line: its folder is kept
// instead, which is tried again as long as it can be read, so the file in it
// is never forgotten.
std::string StorablePath(std::string path) {
    // Climbs until no line break is left: "/a/b\nc/d" becomes "/a/b\nc", then "/a".
    while (path.find_first_of("\r\n") != std::string::npos) {
        const std::string folder = platform::FolderWithSeparator(path);
        // Each pass must shorten the path, or the loop would not end. The empty result means that
        // nothing can be stored.
        if (folder.empty() || folder.size() >= path.size()) {
            return {};
        }
        path = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    }
    return path;
}

}  // namespace

std::filesystem::path CourseStateFile(const std::filesystem::path& settingsFile, char letter) {
    std::filesystem::path file = settingsFile.parent_path() / settingsFile.stem();
    // Appended with += because /= would start a new path component: "x/app.ini" and 'A' give
    // "x/app.A.state".
    file += std::string(".") + letter + ".state";
    return file;
}

CourseState ReadCourseState(const std::filesystem::path& file) {
    CourseState state;
    const auto bytes = platform::ReadWholeFile(file);
    if (!bytes) {
        return state;
    }
    std::string_view text = bytes.value();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line break; then everything left is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Without this, a file saved with CRLF line ends would fail on the last number of each
        // copy line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t tab = line.find('\t');
        const std::string_view tag = line.substr(0, tab);
        const std::string_view rest =
            tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        if (tag == kDestinationTag) {
            state.destination = rest;
        } else if (tag == kRecordedTag) {
            state.recordedCopy = rest;
        } else if (tag == kUnreadableTag && !rest.empty()) {
            state.unreadable.emplace_back(rest);
        } else if (tag == kCopyTag) {
            // The whole line is split, tag included, so the name is field 1.
            if (CopySummary copy; ReadCopy(Fields(line), copy)) {
                state.copies.push_back(std::move(copy));
            }
        }
    }
    return state;
}

platform::Status WriteCourseState(const std::filesystem::path& file, const CourseState& state) {
    std::string text(kHeader);
    text += std::string(kDestinationTag) + "\t" + StorablePath(state.destination) + "\n";
    for (const CopySummary& copy : state.copies) {
        text += std::string(kCopyTag) + "\t" + copy.name + "\t" + std::to_string(copy.identity.volume) +
                "\t" + std::to_string(copy.identity.object) + "\t" + std::to_string(copy.started) + "\t" +
                std::to_string(copy.bytes) + "\t" + copy.previous + "\t" + std::to_string(copy.shared) +
                "\t" + std::to_string(copy.changed) + "\n";
    }
    if (!state.recordedCopy.empty()) {
        text += std::string(kRecordedTag) + "\t" + state.recordedCopy + "\n";
    }
    for (const std::string& path : state.unreadable) {
        // A path with no storable folder is left out, since an embedded line break would split the
        // record in two.
        if (std::string storable = StorablePath(path); !storable.empty()) {
            text += std::string(kUnreadableTag) + "\t" + storable + "\n";
        }
    }
    return platform::ReplaceFileAtomically(file, text);
}

const CopySummary* FindSummary(const CourseState& state, const std::string& destination,
                               const std::string& name) {
    // Compared as exact text: another spelling of the same folder finds nothing.
    if (state.destination != destination) {
        return nullptr;
    }
    for (const CopySummary& copy : state.copies) {
        if (copy.name == name) {
            const auto info = platform::InspectEntry(platform::JoinPath(destination, name));
            // The pointer leads into `state.copies` and is valid only while that vector is left
            // unchanged.
            return info && info.value().identity == copy.identity ? &copy : nullptr;
        }
    }
    return nullptr;
}

bool SizesStillHold(const CopySummary& summary, const std::string& destination) {
    if (summary.changed < 0) {
        return false;
    }
    const auto info = platform::InspectEntry(platform::JoinPath(destination, summary.name));
    return info && info.value().identity == summary.identity && info.value().lastChange == summary.changed;
}

}  // namespace harukopier::backup
