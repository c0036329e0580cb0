// libFuzzer target for the settings-file parser: any bytes are a settings file,
// parsed, read by a few names and edited once. Besides crashes and sanitizer
// findings it stops on a broken promise:
//   - an untouched document serialises to exactly the bytes it was parsed from;
//   - HasKey, GetInt and GetString agree on whether a key is there;
//   - after a successful Set the key reads back as set, every other read is
//     unchanged, and parsing the new bytes gives the same bytes again;
//   - a refused Set changes nothing and is refused for its texts alone;
//   - a value written back as it reads (or, when it does not decode, as it is
//     shown) keeps its bytes;
//   - a document changes its encoding only from Shift-JIS to UTF-8 with the mark,
//     or from UTF-8 without the mark to either of those.
// The store's write and cache rules have a target of their own
// (profile_store_fuzz), so that this one stays fast.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "platform/text_codec.h"
#include "settings/ini_document.h"
#include "settings/ini_text.h"

namespace {

using harukopier::fuzz::Check;
using harukopier::fuzz::Names;
using harukopier::fuzz::Reading;
using harukopier::settings::IniDocument;
using harukopier::settings::IniEncoding;
namespace ini_text = harukopier::settings::ini_text;

// True when every line is ASCII or valid Shift-JIS: converting such a document
// to UTF-8 keeps its structure exactly.
bool EveryLineDecodes(std::string_view bytes) {
    bool decodes = true;
    harukopier::fuzz::ForEachLine(bytes, [&decodes](std::string_view line) {
        decodes = decodes && (ini_text::IsAscii(line) || harukopier::platform::ShiftJisToUtf8(line).ok());
    });
    return decodes;
}

void CheckEdit(std::string_view input, const IniDocument& doc, const Names& names,
               const std::vector<Reading>& before, std::string_view section, std::string_view key,
               std::string_view value) {
    IniDocument edited = doc;
    const auto status = edited.Set(section, key, value);
    if (!status.ok()) {
        Check(!IniDocument::Validate(section, key, value).ok(), "Set refused a valid text");
        Check(edited.Serialize() == input, "a refused Set changed the document");
        return;
    }
    if (doc.GetEditableString(section, key) == value) {
        Check(edited.Serialize() == input, "a value written back as it reads changed its bytes");
        return;
    }
    const std::string expected(ini_text::TrimBlanks(value));
    Check(edited.GetString(section, key) == expected, "the value does not read back as set");
    const std::string bytes = edited.Serialize();
    const IniDocument reparsed = IniDocument::Parse(bytes);
    Check(reparsed.Serialize() == bytes, "the edited bytes do not survive a parse");
    Check(reparsed.GetString(section, key) == expected, "the value does not read back from the bytes");

    // Shift-JIS turns into UTF-8 with the mark; UTF-8 without the mark into
    // Shift-JIS or UTF-8 with the mark; UTF-8 with the mark stays.
    const bool converted =
        doc.encoding() != edited.encoding() || doc.byteOrderMark() != edited.byteOrderMark();
    const bool unmarked = doc.encoding() == IniEncoding::Utf8 && !doc.byteOrderMark();
    Check(!converted ||
              ((doc.encoding() == IniEncoding::ShiftJis || unmarked) && edited.byteOrderMark() &&
               bytes.starts_with("\xEF\xBB\xBF")) ||
              (unmarked && edited.encoding() == IniEncoding::ShiftJis),
          "a conversion that the rule does not make");
    if (converted && !EveryLineDecodes(input)) {
        return;  // undecodable lines are kept as bytes and may read differently as UTF-8
    }
    const auto after = harukopier::fuzz::ReadAll(reparsed, names);
    std::size_t i = 0;
    for (const auto& s : names.sections) {
        for (const auto& k : names.keys) {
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
    const IniDocument doc = IniDocument::Parse(std::string(input));
    Check(doc.Serialize() == input, "an untouched document does not serialise to its bytes");

    const Names names = harukopier::fuzz::CollectNames(input);
    const auto before = harukopier::fuzz::ReadAll(doc, names);

    // One edit per input, chosen by the input: a known or input-made name with one
    // of the values, or the input's last bytes as a section name, valid or not.
    const std::string_view tail = input.substr(size > 48 ? size - 48 : 0);
    const std::string_view values[] = {"1", "C:\\表\\ソ\\能\\", "/home/zoé/", "🎉", tail};
    const std::size_t pick = size + (size > 0 ? data[0] : 0U);
    if (pick % (std::size(values) + 1) == std::size(values)) {
        CheckEdit(input, doc, names, before, tail, "k", "v");
    } else {
        CheckEdit(input, doc, names, before, names.sections[pick % names.sections.size()],
                  names.keys[(pick / 3) % names.keys.size()], values[pick % std::size(values)]);
    }
    return 0;
}
