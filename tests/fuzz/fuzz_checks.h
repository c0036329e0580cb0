#pragma once
// What the settings fuzzers share: the stop on a broken promise, the names an
// input is read by, and the readings of those names through a document.
//
// The names are few on purpose: two of the program's own and up to two of each
// kind taken from the input. Every lookup scans the document, and a handful of
// pairs already reaches every path of the lookup code; more pairs only make each
// run slower and so find less in the same time.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/ini_document.h"
#include "settings/ini_text.h"

namespace harukopier::fuzz {

inline void Check(bool condition, const char* what) {
    if (!condition) {
        (void)std::fprintf(stderr, "settings fuzz: broken promise: %s\n", what);
        std::abort();
    }
}

// Calls `visit` with every line of `bytes`, without its line end.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit&& visit) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            visit(bytes.substr(pos));
            return;
        }
        visit(bytes.substr(pos, end - pos));
        pos = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
}

struct Names {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

// Names to look up: the program's own (one of them not ASCII, so that lookups
// and edits meet Shift-JIS) and the first section and key names of the input.
inline Names CollectNames(std::string_view bytes) {
    constexpr std::size_t kFromInput = 2;
    Names names{{"KobexProf A", "表ソ能"}, {"flag", "ソ"}};
    const std::size_t maxSections = names.sections.size() + kFromInput;
    const std::size_t maxKeys = names.keys.size() + kFromInput;
    ForEachLine(bytes, [&](std::string_view line) {
        const std::string_view text = settings::ini_text::TrimBlanks(line);
        if (text.empty() || text.size() > 64 || !settings::ini_text::IsUtf8(text)) {
            return;
        }
        if (text.front() == '[') {
            const auto close = text.rfind(']');
            if (close != std::string_view::npos && close > 0 && names.sections.size() < maxSections) {
                names.sections.emplace_back(settings::ini_text::TrimBlanks(text.substr(1, close - 1)));
            }
        } else if (const auto equals = text.find('=');
                   equals != std::string_view::npos && names.keys.size() < maxKeys) {
            names.keys.emplace_back(settings::ini_text::TrimBlanks(text.substr(0, equals)));
        }
    });
    return names;
}

struct Reading {
    bool has = false;
    std::optional<int> asInt;
    std::optional<std::string> asText;
    bool operator==(const Reading&) const = default;
};

// What the document holds for every name pair, sections major; HasKey, GetInt
// and GetString must agree on whether a key is there.
inline std::vector<Reading> ReadAll(const settings::IniDocument& doc, const Names& names) {
    std::vector<Reading> readings;
    readings.reserve(names.sections.size() * names.keys.size());
    for (const auto& section : names.sections) {
        for (const auto& key : names.keys) {
            Reading r{doc.HasKey(section, key), doc.GetInt(section, key), doc.GetString(section, key)};
            Check(r.has == r.asInt.has_value(), "HasKey and GetInt disagree");
            Check(!r.asText || r.has, "GetString found a key that HasKey does not");
            readings.push_back(std::move(r));
        }
    }
    return readings;
}

}  // namespace harukopier::fuzz
