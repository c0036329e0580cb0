// libFuzzer target for the settings-file parser: any bytes are parsed, read
// back by many names and edited in memory. Besides crashes and sanitizer
// findings it stops on a broken promise of the document:
//   - an untouched document serialises to exactly the bytes it was parsed from;
//   - HasKey, GetInt and GetString agree on whether a key is there;
//   - after a successful Set the key reads back as set, every other read is
//     unchanged, and parsing the new bytes gives the same document again;
//   - a refused Set changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"
#include "settings/ini_document.h"
#include "settings/ini_text.h"

namespace {

using harukopier::settings::IniDocument;
using harukopier::settings::IniEncoding;
namespace ini_text = harukopier::settings::ini_text;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "ini_fuzz: broken promise: %s\n", what);
        std::abort();
    }
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Names to look up: the program's own and some that appear in the input.
void CollectNames(std::string_view bytes, std::vector<std::string>& sections,
                  std::vector<std::string>& keys) {
    sections = {"KobexProf A", "kobex_root", "表ソ能"};
    keys = {"flag", "YEAR", "page1_edi_moto", "ソ"};
    for (std::string_view line : SplitLines(bytes)) {
        const std::string_view text = ini_text::TrimBlanks(line);
        if (text.size() > 64 || !ini_text::IsUtf8(text)) {
            continue;
        }
        if (!text.empty() && text.front() == '[' && sections.size() < 8) {
            const auto close = text.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                sections.emplace_back(ini_text::TrimBlanks(text.substr(1, close - 1)));
            }
        } else if (const auto equals = text.find('='); equals != std::string_view::npos && keys.size() < 10) {
            keys.emplace_back(ini_text::TrimBlanks(text.substr(0, equals)));
        }
    }
}

struct Reading {
    bool has;
    std::optional<int> asInt;
    std::optional<std::string> asText;
    bool operator==(const Reading&) const = default;
};

std::vector<Reading> ReadAll(const IniDocument& doc, const std::vector<std::string>& sections,
                             const std::vector<std::string>& keys) {
    std::vector<Reading> readings;
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            Reading r{doc.HasKey(section, key), doc.GetInt(section, key), doc.GetString(section, key)};
            Check(r.has == r.asInt.has_value(), "HasKey and GetInt disagree");
            Check(!r.asText || r.has, "GetString found a key that HasKey does not");
            readings.push_back(std::move(r));
        }
    }
    return readings;
}

// True when every line is ASCII or valid Shift-JIS: converting such a document
// to UTF-8 keeps its structure exactly.
bool EveryLineDecodes(std::string_view bytes) {
    for (std::string_view line : SplitLines(bytes)) {
        if (!ini_text::IsAscii(line) && !harukopier::platform::ShiftJisToUtf8(line).ok()) {
            return false;
        }
    }
    return true;
}

void CheckEdit(const IniDocument& doc, bool everyLineDecodes, const std::vector<std::string>& sections,
               const std::vector<std::string>& keys, const std::vector<Reading>& before,
               std::string_view section, std::string_view key, std::string_view value) {
    IniDocument edited = doc;
    const auto status = edited.Set(section, key, value);
    if (!status.ok()) {
        Check(!IniDocument::Validate(section, key, value).ok(), "Set refused a valid text");
        Check(edited.Serialize() == doc.Serialize(), "a refused Set changed the document");
        return;
    }
    const std::string expected(ini_text::TrimBlanks(value));
    Check(edited.GetString(section, key) == expected, "the value does not read back as set");
    const std::string bytes = edited.Serialize();
    const IniDocument reparsed = IniDocument::Parse(bytes);
    Check(reparsed.Serialize() == bytes, "the edited bytes do not survive a parse");
    Check(reparsed.GetString(section, key) == expected, "the value does not read back from the bytes");

    const bool converted = doc.encoding() != edited.encoding();
    Check(!converted || (doc.encoding() == IniEncoding::ShiftJis && bytes.rfind("\xEF\xBB\xBF", 0) == 0),
          "a conversion that is not Shift-JIS to UTF-8 with the mark");
    if (converted && !everyLineDecodes) {
        return;  // undecodable lines are kept as bytes and may read differently as UTF-8
    }
    const auto after = ReadAll(reparsed, sections, keys);
    std::size_t i = 0;
    for (const auto& s : sections) {
        for (const auto& k : keys) {
            if (!(ini_text::NamesEqual(s, section) && ini_text::NamesEqual(k, key))) {
                Check(after[i] == before[i], "an edit changed another key");
            }
            ++i;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const IniDocument doc = IniDocument::Parse(input);
    Check(doc.Serialize() == input, "an untouched document does not serialise to its bytes");

    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(input, sections, keys);
    const auto before = ReadAll(doc, sections, keys);
    const bool everyLineDecodes = EveryLineDecodes(input);

    const std::string tail(input.substr(input.size() > 48 ? input.size() - 48 : 0));
    const std::string_view values[] = {"1", "C:\\表\\ソ\\能\\", "/home/zoé/", "🎉", tail};
    for (std::size_t v = 0; v < std::size(values); ++v) {
        const auto& section = sections[v % sections.size()];
        const auto& key = keys[(v * 3 + size) % keys.size()];
        CheckEdit(doc, everyLineDecodes, sections, keys, before, section, key, values[v]);
    }
    // A name made of the input itself, valid or not.
    CheckEdit(doc, everyLineDecodes, sections, keys, before, tail, "k", "v");
    CheckEdit(doc, everyLineDecodes, sections, keys, before, "S", tail, "v");
    return 0;
}
