#pragma once
// Settings bytes held in memory, for the fuzzer: the store reads and replaces
// them as it would the file, without a system call. The stamp changes with
// every replacement, and a replacement can be made to fail like a full disk.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/settings_file.h"

namespace harukopier::fuzz {

class MemorySettingsFile final : public settings::SettingsFile {
public:
    explicit MemorySettingsFile(std::optional<std::string> bytes) : m_bytes(std::move(bytes)) {}

    const std::filesystem::path& path() const override { return m_path; }

    platform::Result<std::optional<platform::FileStamp>> Stamp() const override {
        if (!m_bytes) {
            return std::optional<platform::FileStamp>();
        }
        return std::optional<platform::FileStamp>(platform::FileStamp{m_bytes->size(), m_generation});
    }

    platform::Result<std::string> Read() const override {
        if (!m_bytes) {
            return platform::OsError{ENOENT, "no such file", "read", "memory"};
        }
        return *m_bytes;
    }

    platform::Status Replace(std::string_view bytes) override {
        if (m_full) {
            return platform::OsError{ENOSPC, "no space left", "replace", "memory"};
        }
        Edit(std::string(bytes));
        return platform::Status::Ok();
    }

    // Changes the bytes as another program would (a new stamp, no store involved).
    void Edit(std::string bytes) {
        m_bytes = std::move(bytes);
        ++m_generation;
    }
    void SetFull(bool full) { m_full = full; }
    const std::optional<std::string>& bytes() const { return m_bytes; }

private:
    std::filesystem::path m_path = "memory.INI";
    std::optional<std::string> m_bytes;
    std::int64_t m_generation = 0;
    bool m_full = false;
};

}  // namespace harukopier::fuzz
