#pragma once
// The bytes of a settings file as lines, with lookups and edits by section and key.
//
// The document keeps every line exactly as it was read (text and line end), so a
// line that no edit touches is written back byte for byte: comments, unknown
// sections, garbage and undecodable bytes survive any number of writes. Parsing
// happens at the byte level; names and values are turned into UTF-8 only where a
// caller asks for them. All lines live in one buffer and are known by their
// offsets in it, so a parse allocates once for the bytes and once per section.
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
// Encoding: a file that starts with the UTF-8 byte-order mark is UTF-8. In a file
// without the mark each line is read on its own: as UTF-8 when the whole file is
// valid UTF-8 with multi-byte characters (as Notepad saves it), or when the line is
// valid UTF-8 that holds a character of three or four bytes (all of Japanese does,
// and Shift-JIS text hardly ever passes for it); as Shift-JIS (code page 932)
// otherwise. One line pasted in from a file of the other encoding thus leaves
// every other line readable. In a Shift-JIS line ']' is searched character by
// character so that the second byte of a double-byte character is never taken
// for it.
//
// Writing: a key set to the text that its value reads as (or, for bytes that do
// not decode, to the text GetEditableString shows) keeps its line byte for byte.
// Encoding the text again would not always give the same bytes: code page 932
// has two codes for some characters (the NEC-selected IBM extensions and the IBM
// extensions, NEC row 13 and JIS row 2), and a line read in the wrong encoding
// would be written in the other one. Other texts follow one rule for every file
// without the mark: Shift-JIS where every character fits, else the whole file as
// UTF-8 with the mark, each line turned into UTF-8 from the encoding it reads in.
// A file whose every line is UTF-8 therefore turns into Shift-JIS (or gets the
// mark) at its first edit, and Shift-JIS bytes that would read back as UTF-8 get
// the mark too; such a change of the whole file keeps each line's text, not its
// bytes. A file that mixes the two keeps its lines as they are and gets its new
// text in Shift-JIS, so that every line reads as it did before.

#include <cstddef>
#include <cstdint>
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

    static IniDocument Parse(std::string bytes);

    // The encoding that new text is written in: UTF-8 for a file with the mark and
    // for one whose every line is UTF-8, else Shift-JIS (even when some lines read
    // as UTF-8).
    IniEncoding encoding() const { return m_encoding; }
    // True when the bytes begin with the UTF-8 byte-order mark.
    bool byteOrderMark() const { return m_byteOrderMark; }

    // The stored value of a key as UTF-8; nullopt when the key is absent or its
    // bytes are not valid text in the document's encoding.
    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;

    // The stored value for showing and editing: as GetString, but a value whose
    // bytes are not all text comes back with what decodes and U+FFFD for each byte
    // that does not (nullopt only when the key is absent). Set with this same text
    // keeps the stored bytes, so such a value is never changed by writing back
    // what was shown.
    std::optional<std::string> GetEditableString(std::string_view section, std::string_view key) const;

    // The signed decimal number at the start of the stored value (saturated to the
    // int range; 0 when there is none); nullopt when the key is absent.
    std::optional<int> GetInt(std::string_view section, std::string_view key) const;

    // True when the key exists (whatever its value).
    bool HasKey(std::string_view section, std::string_view key) const;

    // Stores `value` under section and key (all UTF-8): keeps the first such key as
    // it is when `value` is the text it reads as, else rewrites it in place, or
    // adds the key after the last key of the section, or adds the section at the
    // end. The encoding follows the rule above. Fails without changing anything
    // when a text is not valid UTF-8, holds a line break, or is a name that could
    // not be read back as written.
    platform::Status Set(std::string_view section, std::string_view key, std::string_view value);

    // Checks the texts of a Set without changing anything.
    static platform::Status Validate(std::string_view section, std::string_view key, std::string_view value);

    // The document as file bytes.
    std::string Serialize() const;

private:
    enum class LineKind : std::uint8_t { Other, Section, Key };

    // A line as a span of m_bytes: its text, then its line end (CR LF, LF, a lone
    // CR or none). Name and value offsets are relative to the line's start.
    struct Line {
        std::size_t begin = 0;
        std::size_t size = 0;  // without the line end
        std::size_t nameBegin = 0, nameSize = 0;
        std::size_t valueBegin = 0, valueSize = 0;  // keys only
        std::uint8_t eolSize = 0;
        LineKind kind = LineKind::Other;
        bool nameIsAscii = true;
        bool valueIsAscii = true;
        bool utf8 = false;  // the line's text is UTF-8, else Shift-JIS
    };

    // A section: its header line (none for the lines before the first header) and
    // the lines that follow it up to the next header.
    struct Section {
        std::optional<Line> header;
        std::vector<Line> lines;
    };

    std::string_view Text(const Line& line) const {
        return std::string_view(m_bytes).substr(line.begin, line.size);
    }
    std::string_view Eol(const Line& line) const;
    std::string_view Name(const Line& line) const { return Text(line).substr(line.nameBegin, line.nameSize); }
    std::string_view RawValue(const Line& line) const {
        return Text(line).substr(line.valueBegin, line.valueSize);
    }

    void ClassifyLine(Line& line) const;
    // Adds `text` and `eol` to the end of m_bytes as a new line in the given
    // encoding (`text` must not lie in m_bytes, which may move).
    Line AppendLine(const std::string& text, std::string_view eol, bool utf8);
    bool NameMatches(const Line& line, std::string_view name, bool nameIsAscii) const;
    static std::optional<std::string> Decode(std::string_view raw, bool utf8);
    static std::string DecodeLeniently(std::string_view raw, bool utf8);
    std::size_t FindSection(std::string_view name) const;  // 0 when absent ([0] has no header)
    const Line* FindKey(std::string_view section, std::string_view key) const;
    bool KeepsStoredBytes(std::string_view section, std::string_view key, std::string_view value) const;
    std::optional<std::string> Encode(std::string_view utf8) const;
    // True when `visit` is true for some line, headers included, in file order.
    template <typename Visit>
    bool AnyLine(Visit&& visit) const;
    // True when a parse of the document's bytes would read some line in the other
    // encoding than the one the document holds it in (a Shift-JIS file only).
    bool ReadsOtherwise() const;
    // The document's bytes with each line that is not ASCII through `convert`
    // (which takes the line; nullopt keeps its bytes), with or without the mark.
    template <typename Convert>
    std::string Converted(Convert&& convert, bool byteOrderMark) const;
    void ConvertToUtf8();
    void SettleUnmarkedUtf8();
    void SetEncoded(std::string_view section, std::string_view key, const std::string& sectionBytes,
                    const std::string& keyBytes, const std::string& valueBytes);

    std::string m_bytes;  // every line's bytes; an edit appends the new line's
    IniEncoding m_encoding = IniEncoding::ShiftJis;
    bool m_byteOrderMark = false;
    std::vector<Section> m_sections{Section{}};  // [0]: the lines before the first header
};

}  // namespace harukopier::settings
