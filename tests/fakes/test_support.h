#pragma once
// Helpers for tests that work on the real file system and a fixed time zone.

#include <filesystem>
#include <string>
#include <string_view>

namespace harukopier::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes (read-only entries included).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // UTF-8 path of a name inside the folder (the name may contain separators '/').
    std::string Utf8(std::string_view relative = {}) const;
    std::filesystem::path operator/(std::string_view relativeUtf8) const;

private:
    std::filesystem::path m_path;
};

// Sets TZ for the lifetime of the object and reloads the zone; restores it after.
// Names are POSIX rules ("CET-1CEST,M3.5.0,M10.5.0/3", "JST-9", "UTC0"). On
// Windows local time is the Windows zone's, which TZ does not change: there the
// zone is the one the process started in (Wine takes it from TZ at the start; the
// Wine suites start in Asia/Tokyo, and some again in Europe/Berlin), and
// ZoneAvailable() says whether a rule is it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old;
    bool m_hadOld = false;
};

// Whether local time can follow the POSIX rule `tz` (one of the three above) in
// this process: always on POSIX; on Windows when the Windows zone has that rule.
bool ZoneAvailable(const char* tz);

// Sets (or, with nullptr, removes) an environment variable for the lifetime of
// the object; restores the earlier state after.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

// Whole-file helpers on UTF-8 paths.
std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);

// The folder of checked-in test data (tests/data).
std::filesystem::path TestDataDir();

}  // namespace harukopier::testing
