#pragma once
// The bytes of a settings file as lines, with lookups and edits by section and key.
//
// The document keeps every line exactly as it was read (text and line end), so a
// line that no edit touches is written back byte for byte: comments, unknown
// sections, garbage and undecodable bytes survive any number of writes. Parsing
// happens at the byte level; names and values are turned into UTF-8 only where a
// caller asks for them.
//
// Syntax, as the Windows private-profile functions read it:
//   - a line whose first non-blank character is '[' and that holds a ']' later is a
//     section header; the name is what lies between '[' and the last ']', trimmed;
//   - in a section, a line with '=' is a key: name before the first '=', value after
//     it, both trimmed of spaces and tabs; lines starting with ';' are comments;
//   - anything else (including a '[' line without ']') is kept and ignored;
//   - names match without regard to ASCII letter case; the first section of a
//     repeated name and the first key of a repeated name are the ones that count.
// Lines end at CR LF, LF or a lone CR. New lines are written with CR LF.
//
// Encoding: Shift-JIS (code page 932), or UTF-8 when the bytes start with the
// UTF-8 byte-order mark. In Shift-JIS, ']' is searched character by character so
// that the second byte of a double-byte character is never taken for it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace harukopier::settings {

enum class IniEncoding { ShiftJis, Utf8 };

class IniDocument {
public:
    IniDocument() = default;  // an empty Shift-JIS document, as for a missing file

    static IniDocument Parse(std::string_view bytes);

    IniEncoding encoding() const { return m_encoding; }

    // The stored value of a key as UTF-8; nullopt when the key is absent or its
    // bytes are not valid text in the document's encoding.
    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;

    // The signed decimal number at the start of the stored value (saturated to the
    // int range; 0 when there is none); nullopt when the key is absent.
    std::optional<int> GetInt(std::string_view section, std::string_view key) const;

    // True when the key exists (whatever its value).
    bool HasKey(std::string_view section, std::string_view key) const;

    // Stores `value` under section and key (all UTF-8): rewrites the first such key
    // in place, or adds the key after the last key of the section, or adds the
    // section at the end. When a name or the value cannot be expressed in
    // Shift-JIS, the whole document turns into UTF-8 with a byte-order mark first.
    // Fails without changing anything when a text is not valid UTF-8, holds a line
    // break, or is a name that could not be read back as written.
    platform::Status Set(std::string_view section, std::string_view key, std::string_view value);

    // Checks the texts of a Set without changing anything.
    static platform::Status Validate(std::string_view section, std::string_view key, std::string_view value);

    // The document as file bytes.
    std::string Serialize() const;

private:
    enum class LineKind { Other, Section, Key };

    struct Line {
        std::string text;  // the line's bytes without its line end
        std::string eol;   // "\r\n", "\n", "\r" or "" (last line without an end)
        LineKind kind = LineKind::Other;
        std::size_t nameBegin = 0, nameSize = 0;    // trimmed name within text
        std::size_t valueBegin = 0, valueSize = 0;  // trimmed value within text (keys)
        std::optional<std::string> name;            // UTF-8 name; nullopt when undecodable
        // The value as UTF-8, decoded once when the line is read so that reads of an
        // unchanged file never convert: nullopt when it is not text; for an ASCII
        // value (the usual case) an empty text, as RawValue() is the text then.
        std::optional<std::string> decodedValue;
        bool valueIsAscii = false;

        std::string_view RawValue() const { return std::string_view(text).substr(valueBegin, valueSize); }
    };

    // A section: its header line (none for the lines before the first header) and
    // the lines that follow it up to the next header.
    struct Section {
        std::optional<Line> header;
        std::vector<Line> lines;
    };

    void ClassifyLine(Line& line) const;
    Line MakeLine(std::string text) const;  // a new line with CR LF
    std::optional<std::string> Decode(std::string_view raw) const;
    std::size_t FindSection(std::string_view name) const;  // 0 when absent ([0] has no header)
    const Line* FindKey(std::string_view section, std::string_view key) const;
    std::optional<std::string> Encode(std::string_view utf8) const;
    void ConvertToUtf8();
    void SetEncoded(std::string_view section, std::string_view key, const std::string& sectionBytes,
                    const std::string& keyBytes, const std::string& valueBytes);

    IniEncoding m_encoding = IniEncoding::ShiftJis;
    std::vector<Section> m_sections{Section{}};  // [0]: the lines before the first header
};

}  // namespace harukopier::settings
