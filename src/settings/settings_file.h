#pragma once
// Where the settings store's bytes come from and go to. The store asks for the
// stamp of the bytes before each read (a parsed copy is reused while it stays
// the same), reads them whole, and replaces them whole in one step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/settings_file_io.h"

namespace harukopier::settings {

class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    // The file's path, as logs and the copy engine name it.
    virtual const std::filesystem::path& path() const = 0;

    // The stamp of the bytes as they are now: nullopt when there is no file; an
    // error when a file is there but cannot be examined.
    virtual platform::Result<std::optional<platform::FileStamp>> Stamp() const = 0;

    virtual platform::Result<std::string> Read() const = 0;

    // Replaces the whole content at once; a failure leaves the old bytes whole.
    virtual platform::Status Replace(std::string_view bytes) = 0;
};

// The real file on disk, replaced atomically (temporary file, flush, rename).
class DiskSettingsFile final : public SettingsFile {
public:
    explicit DiskSettingsFile(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& path() const override { return m_file; }
    platform::Result<std::optional<platform::FileStamp>> Stamp() const override;
    platform::Result<std::string> Read() const override;
    platform::Status Replace(std::string_view bytes) override;

private:
    std::filesystem::path m_file;
};

}  // namespace harukopier::settings
