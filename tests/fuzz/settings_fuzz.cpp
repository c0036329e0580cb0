// libFuzzer target for the settings store: any bytes are the settings file
// (held in memory), read back by many names through the store, and edited
// through it. Besides crashes and sanitizer findings it stops on a broken promise:
//   - an untouched document serialises to exactly the bytes it was parsed from;
//   - HasKey, GetInt and GetString agree on whether a key is there, and the
//     store reads what the document holds;
//   - after a successful Set the key reads back as set, every other read is
//     unchanged, and parsing the new bytes gives the same document again;
//   - a refused Set changes nothing;
//   - a write batch that the store accepts leaves exactly the bytes of its edits
//     applied in order; a refused or failed one leaves the bytes, and what the
//     store reads, as they were;
//   - a change of the bytes behind the store's back is seen at the next read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "memory_settings_file.h"
#include "platform/text_codec.h"
#include "settings/ini_document.h"
#include "settings/ini_text.h"
#include "settings/profile_store.h"

namespace {

using harukopier::settings::IniDocument;
using harukopier::settings::IniEncoding;
using harukopier::settings::ProfileStore;
using harukopier::settings::ProfileWrite;
namespace ini_text = harukopier::settings::ini_text;

void Check(bool condition, const char* what) {
    if (!condition) {
        (void)std::fprintf(stderr, "settings_fuzz: broken promise: %s\n", what);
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
        if (!text.empty() && text.front() == '[' && sections.size() < 5) {
            const auto close = text.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                sections.emplace_back(ini_text::TrimBlanks(text.substr(1, close - 1)));
            }
        } else if (const auto equals = text.find('='); equals != std::string_view::npos && keys.size() < 6) {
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

// What the store reads for every name pair. A key counts as absent when two
// different defaults both come back.
std::vector<Reading> ReadThroughStore(const ProfileStore& store, const std::vector<std::string>& sections,
                                      const std::vector<std::string>& keys) {
    std::vector<Reading> readings;
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            Reading r{true, store.GetInt(section, key, -1), store.GetString(section, key, "\x01")};
            if (r.asInt == -1 && store.GetInt(section, key, -2) == -2) {
                r.has = false;
                r.asInt.reset();
            }
            if (r.asText == "\x01" && store.GetString(section, key, "\x02") == "\x02") {
                r.asText.reset();
            }
            readings.push_back(std::move(r));
        }
    }
    return readings;
}

// The store's view must be the document's: GetString of a key whose bytes are
// not text gives the default, like an absent key.
void CheckStoreReads(const ProfileStore& store, const IniDocument& doc,
                     const std::vector<std::string>& sections, const std::vector<std::string>& keys) {
    const auto fromStore = ReadThroughStore(store, sections, keys);
    std::size_t i = 0;
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            const Reading& r = fromStore[i++];
            Check(r.has == doc.HasKey(section, key), "the store and the document disagree on a key");
            Check(!r.has || r.asInt == doc.GetInt(section, key), "the store reads another number");
            Check(r.asText == doc.GetString(section, key), "the store reads another text");
        }
    }
}

// One batch through the store: accepted, it leaves the edits' bytes; refused or
// failed (a full disk when `full`), it leaves the bytes and the reads alone.
void CheckBatch(std::string_view input, const IniDocument& doc, std::span<const ProfileWrite> writes,
                bool full, const std::vector<std::string>& sections, const std::vector<std::string>& keys) {
    auto owned = std::make_unique<harukopier::fuzz::MemorySettingsFile>(std::string(input));
    auto& file = *owned;
    ProfileStore store(std::move(owned));
    CheckStoreReads(store, doc, sections, keys);

    IniDocument expected = doc;
    bool valid = true;
    for (const ProfileWrite& w : writes) {
        const std::string_view value = w.value;
        const bool blankEdge =
            !value.empty() && (ini_text::IsBlank(value.front()) || ini_text::IsBlank(value.back()));
        valid = valid && !blankEdge && IniDocument::Validate(w.section, w.key, w.value).ok() &&
                expected.Set(w.section, w.key, w.value).ok();
    }
    file.SetFull(full);
    const auto status = store.WriteBatch(writes);
    Check(status.ok() == (valid && !full),
          "the store's answer to a batch is not what its edits and the disk say");
    if (!status.ok()) {
        Check(file.bytes() == std::string(input), "a refused or failed batch changed the file");
        CheckStoreReads(store, doc, sections, keys);
        return;
    }
    Check(file.bytes() == expected.Serialize(), "an accepted batch wrote other bytes than its edits");
    CheckStoreReads(store, expected, sections, keys);

    // Another program puts the original bytes back: the next read sees them.
    file.Edit(std::string(input));
    CheckStoreReads(store, doc, sections, keys);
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
    const auto& section = sections[size % sections.size()];
    const auto& key = keys[(size / 3) % keys.size()];
    const auto& value = values[size % std::size(values)];
    CheckEdit(doc, everyLineDecodes, sections, keys, before, section, key, value);
    // A name made of the input itself, valid or not.
    CheckEdit(doc, everyLineDecodes, sections, keys, before, tail, "k", "v");

    const ProfileWrite batch[] = {
        {section, key, std::string(value)},
        {sections[(size / 7) % sections.size()], keys[(size / 11) % keys.size()],
         std::string(values[(size / 5) % std::size(values)])},
        {size % 2 == 0 ? std::string(section) : tail, "k", "v"},
    };
    CheckBatch(input, doc, batch, size % 7 == 3, sections, keys);
    return 0;
}
