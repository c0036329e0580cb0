#pragma once
// The run log beside the settings file: one line per run and one per failed file
// operation (path and OS reason). The file rolls over to "<name>.1" at 1 MiB.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace harukopier::backup {

class RunLog {
public:
    explicit RunLog(std::filesystem::path file, std::uintmax_t rollAtBytes = 1024 * 1024);
    virtual ~RunLog() = default;

    // Appends one line, prefixed with the local date and time.
    virtual void Line(std::string_view text);
    void Failure(const platform::OsError& error);

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::uintmax_t m_rollAt;
};

}  // namespace harukopier::backup
