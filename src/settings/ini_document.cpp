#include "settings/ini_document.h"

#include <utility>

#include "platform/text_codec.h"
#include "settings/ini_text.h"

namespace harukopier::settings {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

platform::Status InvalidText(std::string reason, std::string_view section, std::string_view key) {
    // Not an OS failure: code 0, the reason says what is wrong with the text.
    std::string where(section);
    where += " / ";
    where += key;
    return platform::OsError{0, std::move(reason), "write setting", std::move(where)};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HasOuterBlank(std::string_view text) {
    return !text.empty() && (ini_text::IsBlank(text.front()) || ini_text::IsBlank(text.back()));
}

// A file without the mark whose every line a parse takes for UTF-8.
bool LooksLikeUnmarkedUtf8(std::string_view bytes) {
    return !ini_text::IsAscii(bytes) && ini_text::IsUtf8(bytes);
}

// A line of a file without the mark that a parse takes for UTF-8 whatever the
// other lines hold.
bool LooksLikeUtf8Line(std::string_view text) {
    return ini_text::IsWideUtf8(text);
}

}  // namespace

IniDocument IniDocument::Parse(std::string bytes) {
    IniDocument doc;
    doc.m_bytes = std::move(bytes);
    const std::string_view all = doc.m_bytes;
    std::size_t pos = 0;
    if (all.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.m_byteOrderMark = true;
        pos = kUtf8Bom.size();
    }
    const bool everyLineUtf8 = doc.m_byteOrderMark || LooksLikeUnmarkedUtf8(all);
    if (everyLineUtf8) {
        doc.m_encoding = IniEncoding::Utf8;
    }
    while (pos < all.size()) {
        const std::size_t end = all.find_first_of("\r\n", pos);
        Line line;
        line.begin = pos;
        if (end == std::string_view::npos) {
            line.size = all.size() - pos;
            pos = all.size();
        } else {
            line.size = end - pos;
            line.eolSize = (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1;
            pos = end + line.eolSize;
        }
        line.utf8 = everyLineUtf8 || LooksLikeUtf8Line(doc.Text(line));
        doc.ClassifyLine(line);
        if (line.kind == LineKind::Section) {
            doc.m_sections.push_back(Section{line, {}});
        } else {
            doc.m_sections.back().lines.push_back(line);
        }
    }
    return doc;
}

std::string_view IniDocument::Eol(const Line& line) const {
    if (line.eolSize == 2) {
        return kNewLine;
    }
    if (line.eolSize == 0) {
        return {};
    }
    return m_bytes[line.begin + line.size] == '\r' ? "\r" : "\n";
}

void IniDocument::ClassifyLine(Line& line) const {
    const std::string_view text = Text(line);
    line.kind = LineKind::Other;
    std::size_t begin = 0;
    while (begin < text.size() && ini_text::IsBlank(text[begin])) {
        ++begin;
    }
    if (begin == text.size() || text[begin] == ';') {
        return;
    }
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;
    if (text[begin] == '[') {
        const std::size_t close = ini_text::LastClosingBracket(text, begin + 1, !line.utf8);
        if (close == std::string_view::npos) {
            return;  // not a header; kept as it is
        }
        line.kind = LineKind::Section;
        nameBegin = begin + 1;
        nameEnd = close;
    } else {
        const std::size_t equals = text.find('=', begin);
        if (equals == std::string_view::npos) {
            return;
        }
        line.kind = LineKind::Key;
        nameBegin = begin;
        nameEnd = equals;
        const std::string_view value = ini_text::TrimBlanks(text.substr(equals + 1));
        line.valueBegin = value.empty() ? text.size() : static_cast<std::size_t>(value.data() - text.data());
        line.valueSize = value.size();
        line.valueIsAscii = ini_text::IsAscii(value);
    }
    const std::string_view name = ini_text::TrimBlanks(text.substr(nameBegin, nameEnd - nameBegin));
    line.nameBegin = name.empty() ? nameBegin : static_cast<std::size_t>(name.data() - text.data());
    line.nameSize = name.size();
    line.nameIsAscii = ini_text::IsAscii(name);
}

IniDocument::Line IniDocument::AppendLine(const std::string& text, std::string_view eol, bool utf8) {
    Line line;
    line.begin = m_bytes.size();
    line.size = text.size();
    line.eolSize = static_cast<std::uint8_t>(eol.size());
    line.utf8 = utf8;
    m_bytes += text;
    m_bytes += eol;
    ClassifyLine(line);
    return line;
}

std::optional<std::string> IniDocument::Decode(std::string_view raw, bool utf8) {
    if (ini_text::IsAscii(raw)) {
        return std::string(raw);
    }
    if (utf8) {
        return ini_text::IsUtf8(raw) ? std::optional<std::string>(std::string(raw)) : std::nullopt;
    }
    auto decoded = platform::ShiftJisToUtf8(raw);
    return decoded.ok() ? std::optional<std::string>(std::move(decoded).value()) : std::nullopt;
}

std::string IniDocument::DecodeLeniently(std::string_view raw, bool utf8) {
    if (auto decoded = Decode(raw, utf8)) {
        return std::move(*decoded);
    }
    // Character by character: each byte that starts no character that decodes
    // becomes U+FFFD, and the next byte is tried on its own.
    std::string text;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t length =
            utf8 ? ini_text::Utf8CharLength(raw, i) : ini_text::ShiftJisCharLength(raw, i);
        if (length > 0) {
            if (auto piece = Decode(raw.substr(i, length), utf8)) {
                text += *piece;
                i += length;
                continue;
            }
        }
        text += kReplacementCharacter;
        ++i;
    }
    return text;
}

bool IniDocument::NameMatches(const Line& line, std::string_view name, bool nameIsAscii) const {
    if (line.nameIsAscii) {
        return ini_text::NamesEqual(Name(line), name);
    }
    // An ASCII name never equals one that is not; other names compare as text,
    // since in Shift-JIS a byte that looks like a letter may be a second byte.
    if (nameIsAscii) {
        return false;
    }
    const auto decoded = Decode(Name(line), line.utf8);
    return decoded && ini_text::NamesEqual(*decoded, name);
}

std::size_t IniDocument::FindSection(std::string_view name) const {
    const bool ascii = ini_text::IsAscii(name);
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        if (NameMatches(*m_sections[i].header, name, ascii)) {
            return i;
        }
    }
    return 0;
}

const IniDocument::Line* IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const std::size_t found = FindSection(section);
    if (found == 0) {
        return nullptr;
    }
    const bool ascii = ini_text::IsAscii(key);
    for (const Line& line : m_sections[found].lines) {
        if (line.kind == LineKind::Key && NameMatches(line, key, ascii)) {
            return &line;
        }
    }
    return nullptr;
}

std::optional<std::string> IniDocument::GetString(std::string_view section, std::string_view key) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    if (line->valueIsAscii) {
        return std::string(RawValue(*line));
    }
    return Decode(RawValue(*line), line->utf8);
}

std::optional<std::string> IniDocument::GetEditableString(std::string_view section,
                                                          std::string_view key) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    return DecodeLeniently(RawValue(*line), line->utf8);
}

std::optional<int> IniDocument::GetInt(std::string_view section, std::string_view key) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    // Sign and digits are ASCII in both encodings, so the raw bytes will do.
    return ini_text::LeadingInt(RawValue(*line));
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

platform::Status IniDocument::Validate(std::string_view section, std::string_view key,
                                       std::string_view value) {
    if (!ini_text::IsUtf8(section) || !ini_text::IsUtf8(key) || !ini_text::IsUtf8(value)) {
        return InvalidText("the text is not valid UTF-8", section, key);
    }
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        return InvalidText("a line break cannot be stored in a settings line", section, key);
    }
    if (section.empty() || key.empty() || HasOuterBlank(section) || HasOuterBlank(key)) {
        return InvalidText("a name must not be empty or begin or end with a blank", section, key);
    }
    if (key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';') {
        return InvalidText("a key name must not hold '=' or begin with '[' or ';'", section, key);
    }
    return platform::Status::Ok();
}

std::optional<std::string> IniDocument::Encode(std::string_view utf8) const {
    if (m_encoding == IniEncoding::Utf8 || ini_text::IsAscii(utf8)) {
        return std::string(utf8);
    }
    // The codec fails unless the text comes back exactly (no best-fit look-alikes).
    auto encoded = platform::Utf8ToShiftJis(utf8);
    return encoded.ok() ? std::optional<std::string>(std::move(encoded).value()) : std::nullopt;
}

bool IniDocument::KeepsStoredBytes(std::string_view section, std::string_view key,
                                   std::string_view value) const {
    // The text the value reads as, or is shown as when it does not decode. Only
    // the line's own bytes are sure to read as that text again.
    const Line* line = FindKey(section, key);
    return line != nullptr && DecodeLeniently(RawValue(*line), line->utf8) == value;
}

platform::Status IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (auto status = Validate(section, key, value); !status.ok()) {
        return status;
    }
    if (KeepsStoredBytes(section, key, value)) {
        return platform::Status::Ok();
    }
    if (m_encoding == IniEncoding::Utf8 && !m_byteOrderMark) {
        SettleUnmarkedUtf8();
    }
    if (m_encoding == IniEncoding::ShiftJis) {
        auto sectionBytes = Encode(section);
        auto keyBytes = Encode(key);
        auto valueBytes = Encode(value);
        if (sectionBytes && keyBytes && valueBytes) {
            SetEncoded(section, key, *sectionBytes, *keyBytes, *valueBytes);
            if (ReadsOtherwise()) {
                ConvertToUtf8();  // the next parse would not take these bytes for Shift-JIS
            }
            return platform::Status::Ok();
        }
        ConvertToUtf8();
    }
    SetEncoded(section, key, std::string(section), std::string(key), std::string(value));
    return platform::Status::Ok();
}

void IniDocument::SetEncoded(std::string_view section, std::string_view key, const std::string& sectionBytes,
                             const std::string& keyBytes, const std::string& valueBytes) {
    // The bytes are in the document's encoding: UTF-8 with the mark, or Shift-JIS.
    const bool utf8 = m_encoding == IniEncoding::Utf8;
    const std::size_t index = FindSection(section);
    if (index == 0) {
        // A new section at the end of the file; the last line gets a line end if it had none.
        Line* last = nullptr;
        for (auto it = m_sections.rbegin(); it != m_sections.rend() && last == nullptr; ++it) {
            if (!it->lines.empty()) {
                last = &it->lines.back();
            } else if (it->header) {
                last = &*it->header;
            }
        }
        if (last != nullptr && last->eolSize == 0) {
            *last = AppendLine(std::string(Text(*last)), kNewLine, last->utf8);
        }
        Section added;
        added.header = AppendLine("[" + sectionBytes + "]", kNewLine, utf8);
        added.lines.push_back(AppendLine(keyBytes + "=" + valueBytes, kNewLine, utf8));
        m_sections.push_back(std::move(added));
        return;
    }
    Section& found = m_sections[index];
    const bool keyIsAscii = ini_text::IsAscii(key);
    std::size_t insertAt = 0;  // after the section's last key line
    for (std::size_t i = 0; i < found.lines.size(); ++i) {
        Line& line = found.lines[i];
        if (line.kind != LineKind::Key) {
            continue;
        }
        if (NameMatches(line, key, keyIsAscii)) {
            // In place: the key keeps the spelling it has in the file (unless that is
            // in the other encoding), the line its line end.
            const bool keepName = line.nameIsAscii || line.utf8 == utf8;
            line = AppendLine((keepName ? std::string(Name(line)) : keyBytes) + "=" + valueBytes, Eol(line),
                              utf8);
            return;
        }
        insertAt = i + 1;
    }
    Line& before = insertAt == 0 ? *found.header : found.lines[insertAt - 1];
    if (before.eolSize == 0) {
        before = AppendLine(std::string(Text(before)), kNewLine, before.utf8);
    }
    found.lines.insert(found.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                       AppendLine(keyBytes + "=" + valueBytes, kNewLine, utf8));
}

template <typename Visit>
bool IniDocument::AnyLine(Visit&& visit) const {
    for (const Section& section : m_sections) {
        if (section.header && visit(*section.header)) {
            return true;
        }
        for (const Line& line : section.lines) {
            if (visit(line)) {
                return true;
            }
        }
    }
    return false;
}

bool IniDocument::ReadsOtherwise() const {
    // The rule of Parse for a file without the mark. Line ends are ASCII, so the
    // whole is valid UTF-8 exactly when every line is.
    bool multiByte = false;
    const bool someLineNotUtf8 = AnyLine([&](const Line& line) {
        const std::string_view text = Text(line);
        multiByte = multiByte || !ini_text::IsAscii(text);
        return !ini_text::IsUtf8(text);
    });
    const bool everyLineUtf8 = multiByte && !someLineNotUtf8;
    return AnyLine([&](const Line& line) {
        const std::string_view text = Text(line);
        return !ini_text::IsAscii(text) && line.utf8 != (everyLineUtf8 || LooksLikeUtf8Line(text));
    });
}

template <typename Convert>
std::string IniDocument::Converted(Convert&& convert, bool byteOrderMark) const {
    std::string bytes(byteOrderMark ? kUtf8Bom : std::string_view());
    auto append = [&](const Line& line) {
        const std::string_view text = Text(line);
        const auto converted = ini_text::IsAscii(text) ? std::nullopt : convert(line);
        bytes += converted ? std::string_view(*converted) : text;
        bytes += Eol(line);
    };
    for (const Section& section : m_sections) {
        if (section.header) {
            append(*section.header);
        }
        for (const Line& line : section.lines) {
            append(line);
        }
    }
    return bytes;
}

void IniDocument::ConvertToUtf8() {
    // UTF-8 lines stay as they are; every Shift-JIS line that decodes becomes
    // UTF-8; a line that does not is kept byte for byte rather than lost. The
    // result is parsed again so that the document is exactly what a later read of
    // the file will see.
    *this = Parse(Converted(
        [this](const Line& line) -> std::optional<std::string> {
            if (line.utf8) {
                return std::nullopt;
            }
            auto decoded = platform::ShiftJisToUtf8(Text(line));
            return decoded.ok() ? std::optional<std::string>(std::move(decoded).value()) : std::nullopt;
        },
        true));
}

void IniDocument::SettleUnmarkedUtf8() {
    // UTF-8 without the mark becomes Shift-JIS when every line fits and no line of
    // the result can be taken for UTF-8 again; otherwise it stays UTF-8 and gets
    // the mark.
    bool fits = true;
    std::string shiftJis = Converted(
        [this, &fits](const Line& line) -> std::optional<std::string> {
            auto encoded = platform::Utf8ToShiftJis(Text(line));
            fits = fits && encoded.ok();
            return encoded.ok() ? std::optional<std::string>(std::move(encoded).value()) : std::nullopt;
        },
        false);
    if (fits) {
        IniDocument settled = Parse(std::move(shiftJis));
        const bool readsAsUtf8 = settled.AnyLine(
            [&settled](const Line& line) { return line.utf8 && !ini_text::IsAscii(settled.Text(line)); });
        if (!readsAsUtf8) {
            *this = std::move(settled);
            return;
        }
    }
    m_byteOrderMark = true;
}

std::string IniDocument::Serialize() const {
    std::string bytes;
    if (m_byteOrderMark) {
        bytes += kUtf8Bom;
    }
    for (const Section& section : m_sections) {
        if (section.header) {
            bytes.append(m_bytes, section.header->begin, section.header->size + section.header->eolSize);
        }
        for (const Line& line : section.lines) {
            bytes.append(m_bytes, line.begin, line.size + line.eolSize);
        }
    }
    return bytes;
}

}  // namespace harukopier::settings
