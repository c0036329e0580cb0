#pragma once
// Where the settings store's bytes come from and go to. Before each read the
// store asks whether the bytes may have changed and, when they may, for their
// stamp (a parsed copy is reused while it stays the same); it reads them whole
// and replaces them whole in one step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_change_watch.h"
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

    // False only when the bytes are known to be as they were at the previous call
    // (a change notification said nothing happened); true tells the store to
    // look at the stamp. Without a way to be told, every call answers true.
    virtual bool MayHaveChanged() { return true; }

    virtual platform::Result<std::string> Read() const = 0;

    // Replaces the whole content at once; a failure leaves the old bytes whole.
    virtual platform::Status Replace(std::string_view bytes) = 0;
};

// The real file on disk, replaced atomically (temporary file, flush, rename),
// whose folder is watched for changes where the platform can tell them.
class DiskSettingsFile final : public SettingsFile {
public:
    explicit DiskSettingsFile(std::filesystem::path file) : m_file(std::move(file)), m_watch(m_file) {}

    const std::filesystem::path& path() const override { return m_file; }
    platform::Result<std::optional<platform::FileStamp>> Stamp() const override;
    bool MayHaveChanged() override { return m_watch.MayHaveChanged(); }
    platform::Result<std::string> Read() const override;
    platform::Status Replace(std::string_view bytes) override;

private:
    std::filesystem::path m_file;
    platform::FileChangeWatch m_watch;
};

}  // namespace harukopier::settings
