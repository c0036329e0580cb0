#include "settings/ini_document.h"

#include <utility>

#include "platform/text_codec.h"
#include "settings/ini_text.h"

namespace harukopier::settings {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";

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

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.m_encoding = IniEncoding::Utf8;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            const std::size_t eolSize =
                (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.text = std::string(bytes.substr(pos, end - pos));
            line.eol = std::string(bytes.substr(end, eolSize));
            pos = end + eolSize;
        }
        doc.ClassifyLine(line);
        if (line.kind == LineKind::Section) {
            doc.m_sections.push_back(Section{std::move(line), {}});
        } else {
            doc.m_sections.back().lines.push_back(std::move(line));
        }
    }
    return doc;
}

void IniDocument::ClassifyLine(Line& line) const {
    const std::string_view text = line.text;
    line.kind = LineKind::Other;
    line.name.reset();
    line.decodedValue.reset();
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
        const std::size_t close =
            ini_text::LastClosingBracket(text, begin + 1, m_encoding == IniEncoding::ShiftJis);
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
        line.decodedValue = line.valueIsAscii ? std::optional<std::string>(std::string()) : Decode(value);
    }
    const std::string_view name = ini_text::TrimBlanks(text.substr(nameBegin, nameEnd - nameBegin));
    line.nameBegin = name.empty() ? nameBegin : static_cast<std::size_t>(name.data() - text.data());
    line.nameSize = name.size();
    line.name = Decode(name);
}

IniDocument::Line IniDocument::MakeLine(std::string text) const {
    Line line;
    line.text = std::move(text);
    line.eol = kNewLine;
    ClassifyLine(line);
    return line;
}

std::optional<std::string> IniDocument::Decode(std::string_view raw) const {
    if (ini_text::IsAscii(raw)) {
        return std::string(raw);
    }
    if (m_encoding == IniEncoding::Utf8) {
        return ini_text::IsUtf8(raw) ? std::optional<std::string>(std::string(raw)) : std::nullopt;
    }
    auto decoded = platform::ShiftJisToUtf8(raw);
    return decoded.ok() ? std::optional<std::string>(std::move(decoded).value()) : std::nullopt;
}

std::size_t IniDocument::FindSection(std::string_view name) const {
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        const auto& header = m_sections[i].header;
        if (header->name && ini_text::NamesEqual(*header->name, name)) {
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
    for (const Line& line : m_sections[found].lines) {
        if (line.kind == LineKind::Key && line.name && ini_text::NamesEqual(*line.name, key)) {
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
        return std::string(line->RawValue());
    }
    return line->decodedValue;
}

std::optional<int> IniDocument::GetInt(std::string_view section, std::string_view key) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) {
        return std::nullopt;
    }
    // Sign and digits are ASCII in both encodings, so the raw bytes will do.
    return ini_text::LeadingInt(line->RawValue());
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

platform::Status IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (auto status = Validate(section, key, value); !status.ok()) {
        return status;
    }
    if (m_encoding == IniEncoding::ShiftJis) {
        auto sectionBytes = Encode(section);
        auto keyBytes = Encode(key);
        auto valueBytes = Encode(value);
        if (sectionBytes && keyBytes && valueBytes) {
            SetEncoded(section, key, *sectionBytes, *keyBytes, *valueBytes);
            return platform::Status::Ok();
        }
        ConvertToUtf8();
    }
    SetEncoded(section, key, std::string(section), std::string(key), std::string(value));
    return platform::Status::Ok();
}

void IniDocument::SetEncoded(std::string_view section, std::string_view key, const std::string& sectionBytes,
                             const std::string& keyBytes, const std::string& valueBytes) {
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
        if (last != nullptr && last->eol.empty()) {
            last->eol = kNewLine;
        }
        Section added;
        added.header = MakeLine("[" + sectionBytes + "]");
        added.lines.push_back(MakeLine(keyBytes + "=" + valueBytes));
        m_sections.push_back(std::move(added));
        return;
    }
    Section* found = &m_sections[index];
    std::size_t insertAt = 0;  // after the section's last key line
    for (std::size_t i = 0; i < found->lines.size(); ++i) {
        Line& line = found->lines[i];
        if (line.kind != LineKind::Key) {
            continue;
        }
        if (line.name && ini_text::NamesEqual(*line.name, key)) {
            // In place: the key keeps the spelling it has in the file.
            line.text = line.text.substr(line.nameBegin, line.nameSize) + "=" + valueBytes;
            ClassifyLine(line);
            return;
        }
        insertAt = i + 1;
    }
    Line& before = insertAt == 0 ? *found->header : found->lines[insertAt - 1];
    if (before.eol.empty()) {
        before.eol = kNewLine;
    }
    found->lines.insert(found->lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                        MakeLine(keyBytes + "=" + valueBytes));
}

void IniDocument::ConvertToUtf8() {
    // Every line that decodes as Shift-JIS becomes UTF-8; a line that does not is
    // kept byte for byte rather than lost. The result is parsed again so that the
    // document is exactly what a later read of the file will see.
    std::string bytes(kUtf8Bom);
    auto append = [&bytes](const Line& line) {
        auto decoded = ini_text::IsAscii(line.text) ? platform::Result<std::string>(line.text)
                                                    : platform::ShiftJisToUtf8(line.text);
        bytes += decoded.ok() ? decoded.value() : line.text;
        bytes += line.eol;
    };
    for (const Section& section : m_sections) {
        if (section.header) {
            append(*section.header);
        }
        for (const Line& line : section.lines) {
            append(line);
        }
    }
    *this = Parse(bytes);
}

std::string IniDocument::Serialize() const {
    std::string bytes;
    if (m_encoding == IniEncoding::Utf8) {
        bytes += kUtf8Bom;
    }
    auto append = [&bytes](const Line& line) {
        bytes += line.text;
        bytes += line.eol;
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

}  // namespace harukopier::settings
