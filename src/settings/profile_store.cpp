#include "settings/profile_store.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/settings_file_io.h"
#include "settings/ini_document.h"
#include "settings/ini_text.h"
#include "settings/settings_file.h"

namespace harukopier::settings {

// The parsed file and the stamp of the bytes it came from. Without a stamp the
// document is empty: the file was absent or could not be read.
struct ProfileStore::Cache {
    std::optional<platform::FileStamp> stamp;
    IniDocument document;
    platform::Status readStatus;  // outcome of the last look at the file
    // The last look succeeded and found the file as `stamp` says: while the file
    // is known not to have changed since, the document is reused without a look.
    bool settled = false;
};

ProfileStore::ProfileStore(std::filesystem::path file)
    : ProfileStore(std::make_unique<DiskSettingsFile>(std::move(file))) {}

ProfileStore::ProfileStore(std::unique_ptr<SettingsFile> file)
    : m_file(std::move(file)), m_cache(std::make_unique<Cache>()) {}

ProfileStore::~ProfileStore() = default;

const std::filesystem::path& ProfileStore::file() const {
    return m_file->path();
}

const IniDocument& ProfileStore::CurrentDocument(Look look) const {
    Cache& cache = *m_cache;
    // Asked before the look at the file: a change from here on is told at the
    // next read. A look that failed is made again at every read.
    const bool mayHaveChanged = m_file->MayHaveChanged();
    if (look == Look::UnlessToldNothingChanged && !mayHaveChanged && cache.settled) {
        return cache.document;
    }
    const auto stamp = m_file->Stamp();
    if (stamp.ok() && stamp.value() && cache.stamp == stamp.value()) {
        cache.settled = true;
        return cache.document;
    }
    cache.settled = false;
    // The stamp is taken before the bytes are read: a change in between shows as a
    // new stamp at the next read and the file is parsed again.
    if (cache.stamp) {
        cache.stamp.reset();
        cache.document = IniDocument();
    }
    // No file: every read gets its default. A file that is there but cannot be
    // examined is reported, so that a write does not replace it.
    cache.readStatus = stamp.status();
    if (!stamp.ok() || !stamp.value()) {
        cache.settled = stamp.ok();  // no file: the defaults hold until one comes
        return cache.document;
    }
    auto bytes = m_file->Read();
    if (!bytes.ok()) {
        cache.readStatus = bytes.status();
        return cache.document;
    }
    cache.document = IniDocument::Parse(std::move(bytes).value());
    cache.stamp = stamp.value();
    cache.settled = true;
    return cache.document;
}

int ProfileStore::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    return CurrentDocument().GetInt(section, key).value_or(defaultValue);
}

std::string ProfileStore::GetString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    auto value = CurrentDocument().GetString(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::string ProfileStore::GetEditableString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) const {
    auto value = CurrentDocument().GetEditableString(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

platform::Status ProfileStore::ReadStatus() const {
    (void)CurrentDocument();
    return m_cache->readStatus;
}

platform::Status ProfileStore::SetInt(std::string_view section, std::string_view key, int value) {
    return SetString(section, key, std::to_string(value));
}

platform::Status ProfileStore::SetString(std::string_view section, std::string_view key,
                                         std::string_view value) {
    const ProfileWrite write{std::string(section), std::string(key), std::string(value)};
    return WriteBatch(std::span<const ProfileWrite>(&write, 1));
}

platform::Status ProfileStore::WriteBatch(std::span<const ProfileWrite> writes) {
    for (const ProfileWrite& write : writes) {
        if (auto status = IniDocument::Validate(write.section, write.key, write.value); !status.ok()) {
            return status;
        }
        // The reader trims spaces and tabs around a value: such a value would come
        // back changed, so it is refused rather than trimmed behind the caller's back.
        const std::string_view value = write.value;
        if (!value.empty() && (ini_text::IsBlank(value.front()) || ini_text::IsBlank(value.back()))) {
            return platform::OsError{0, "a value must not begin or end with a space or tab", "write setting",
                                     write.section + " / " + write.key};
        }
    }
    if (writes.empty()) {
        return platform::Status::Ok();
    }
    // Edit a copy: when the replacement fails, the cache keeps describing the file.
    const IniDocument& current = CurrentDocument(Look::Always);
    if (!m_cache->readStatus.ok()) {
        // A file that exists but cannot be read must not be replaced by one that
        // holds only the new keys.
        return m_cache->readStatus;
    }
    IniDocument edited = current;
    for (const ProfileWrite& write : writes) {
        if (auto status = edited.Set(write.section, write.key, write.value); !status.ok()) {
            return status;
        }
    }
    std::string bytes = edited.Serialize();
    if (auto status = m_file->Replace(bytes); !status.ok()) {
        return status;
    }
    // The cache holds the written bytes parsed afresh: what a later read of the
    // file sees, without the superseded lines that the edits left in `edited`.
    Cache& cache = *m_cache;
    const auto stamp = m_file->Stamp();
    cache.stamp = stamp.ok() ? stamp.value() : std::nullopt;
    cache.document = cache.stamp ? IniDocument::Parse(std::move(bytes)) : IniDocument();
    cache.readStatus = platform::Status::Ok();
    cache.settled = cache.stamp.has_value();
    return platform::Status::Ok();
}

}  // namespace harukopier::settings
