#pragma once
// The settings file: an INI file read and written by section and key.
//
// Names match without regard to letter case; values are written as key=value;
// rewriting a key replaces its value in place, a new key goes to the end of its
// section and a new section to the end of the file; nothing is ever deleted.
// Reads always see the file as it is now: a parsed copy is reused while a change
// notification on the file's folder tells of no change (where there is none:
// while the file's size and modification time are unchanged). Every write replaces the
// file atomically and reports failure; a failed write leaves the file as it was.
//
// The file is read as UTF-8 when it starts with a UTF-8 byte-order mark or is
// valid UTF-8 with multi-byte characters (as Notepad saves it); otherwise line by
// line, each line that is UTF-8 with a character of three or four bytes as
// UTF-8 and every other as Shift-JIS, so that one pasted-in line does not turn
// the rest to garbage. It is written as Shift-JIS while every character fits,
// else the whole file as UTF-8 with the mark; a value written back as it reads
// keeps its bytes (see IniDocument). All texts passed in and out are UTF-8.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace harukopier::settings {

class IniDocument;
class SettingsFile;

struct ProfileWrite {
    std::string section;
    std::string key;
    std::string value;
};

class ProfileStore {
public:
    // The settings file on disk.
    explicit ProfileStore(std::filesystem::path file);
    // Another home for the bytes (such as memory, for the fuzzer).
    explicit ProfileStore(std::unique_ptr<SettingsFile> file);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    const std::filesystem::path& file() const;

    // The signed decimal number at the start of the stored text ("07" -> 7,
    // "x1" -> 0); `defaultValue` when the key is absent.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // The whole stored text (no length limit); `defaultValue` when absent.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}) const;

    // For a dialog that shows a value and may save it back: the stored text, but a
    // value whose bytes are not text in the file's encoding (which GetString reads
    // as absent) comes back with U+FFFD for each byte that does not decode.
    // Writing this same text back to the same key keeps the stored bytes, so a
    // save that did not touch such a value never changes it. `defaultValue` when
    // the key is absent.
    std::string GetEditableString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue = {}) const;

    platform::Status SetInt(std::string_view section, std::string_view key, int value);
    platform::Status SetString(std::string_view section, std::string_view key, std::string_view value);

    // Many keys in one atomic replacement, applied in order. Nothing is written
    // when one of them is not a valid text (see IniDocument::Validate) or is a
    // value that begins or ends with a space or tab: every value written reads
    // back exactly as it was given.
    platform::Status WriteBatch(std::span<const ProfileWrite> writes);

    // Whether the file as it is now can be read: ok when it is readable or absent,
    // the OS reason otherwise. Reads that meet an unreadable file give their defaults.
    platform::Status ReadStatus() const;

private:
    struct Cache;
    // The parsed file as it is now. Reads trust the change notification where
    // there is one; a write looks at the file itself, so that an edit by hand
    // that the system has not told of yet is never overwritten.
    enum class Look { UnlessToldNothingChanged, Always };
    const IniDocument& CurrentDocument(Look look = Look::UnlessToldNothingChanged) const;

    std::unique_ptr<SettingsFile> m_file;
    std::unique_ptr<Cache> m_cache;  // parsed copy of the file, keyed by its stamp
};

}  // namespace harukopier::settings
