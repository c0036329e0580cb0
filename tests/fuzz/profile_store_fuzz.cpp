// libFuzzer target for the settings store: any bytes are the settings file
// (held in memory), read through the store by a few names and edited by one
// batch of writes. Besides crashes and sanitizer findings it stops on a broken
// promise:
//   - the store reads what the document parsed from the same bytes holds;
//   - a write batch that the store accepts leaves exactly the bytes of its edits
//     applied in order, and a store opened on the written bytes reads them as
//     the writing store does; a refused or failed one (a full disk) leaves the
//     bytes, and what the store reads, as they were;
//   - a change of the bytes behind the store's back is seen at the next read.
// The parser's own promises are checked, many more times a second, by
// ini_document_fuzz.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_checks.h"
#include "memory_settings_file.h"
#include "settings/ini_document.h"
#include "settings/ini_text.h"
#include "settings/profile_store.h"

namespace {

using harukopier::fuzz::Check;
using harukopier::fuzz::Names;
using harukopier::fuzz::Reading;
using harukopier::settings::IniDocument;
using harukopier::settings::ProfileStore;
using harukopier::settings::ProfileWrite;
namespace ini_text = harukopier::settings::ini_text;

// What the store reads for every name pair. A key counts as absent when two
// different defaults both come back.
std::vector<Reading> ReadThroughStore(const ProfileStore& store, const Names& names) {
    std::vector<Reading> readings;
    readings.reserve(names.sections.size() * names.keys.size());
    for (const auto& section : names.sections) {
        for (const auto& key : names.keys) {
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
void CheckStoreReads(const ProfileStore& store, const IniDocument& doc, const Names& names) {
    const auto fromStore = ReadThroughStore(store, names);
    std::size_t i = 0;
    for (const auto& section : names.sections) {
        for (const auto& key : names.keys) {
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
                bool full, const Names& names) {
    auto owned = std::make_unique<harukopier::fuzz::MemorySettingsFile>(std::string(input));
    auto& file = *owned;
    ProfileStore store(std::move(owned));
    CheckStoreReads(store, doc, names);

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
        Check(file.bytes() == input, "a refused or failed batch changed the file");
        CheckStoreReads(store, doc, names);
        return;
    }
    Check(file.bytes() == expected.Serialize(), "an accepted batch wrote other bytes than its edits");
    CheckStoreReads(store, expected, names);
    // A later start of the program reads the written file as this store does.
    const ProfileStore restarted(std::make_unique<harukopier::fuzz::MemorySettingsFile>(file.bytes()));
    CheckStoreReads(restarted, expected, names);

    // Another program puts the original bytes back: the next read sees them.
    file.Edit(std::string(input));
    CheckStoreReads(store, doc, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const IniDocument doc = IniDocument::Parse(std::string(input));
    const Names names = harukopier::fuzz::CollectNames(input);

    // The input's last bytes serve as a value and as a name, valid or not.
    const std::string tail(input.substr(size > 48 ? size - 48 : 0));
    const std::string_view values[] = {"1", "C:\\表\\ソ\\能\\", "/home/zoé/", "🎉", tail};
    const auto& section = names.sections[size % names.sections.size()];
    const auto& key = names.keys[(size / 3) % names.keys.size()];
    const ProfileWrite batch[] = {
        {section, key, std::string(values[size % std::size(values)])},
        {names.sections[(size / 7) % names.sections.size()], names.keys[(size / 11) % names.keys.size()],
         std::string(values[(size / 5) % std::size(values)])},
        {size % 2 == 0 ? section : tail, "k", "v"},
    };
    CheckBatch(input, doc, batch, size % 7 == 3, names);
    return 0;
}
