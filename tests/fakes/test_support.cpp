/*
 * Gives tests a throwaway folder, a temporary time zone or environment variable, and whole-file
 * reads and writes. The scoped types work alike: the constructor saves or creates, the destructor
 * undoes it. Environment and time zone belong to the whole process, so objects that change the
 * same variable must go in the reverse order of their making, or the wrong value is left behind.
 */
#include "fakes/test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/calendar.h"
#include "platform/path_text.h"

namespace harukopier::testing {

namespace fs = std::filesystem;

namespace {

// The root comes first because the iterator has to open it; below it, a folder gains its rights
// before the increment that enters it. An error ends the walk quietly.
void MakeWritableRecursively(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // fs::permissions follows links, so a link out of the folder would change the rights of
        // its target.
        if (!it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
}

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    // An empty value removes the variable here, so null and "" do the same on Windows; the POSIX
    // branch keeps them apart.
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("harukopier-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // False can also mean that the name is taken; the next attempt draws a new one.
        if (fs::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    MakeWritableRecursively(m_path);
    fs::remove_all(m_path, ec);
}

std::string TempDir::Utf8(std::string_view relative) const {
    // Appending an empty name would add a trailing separator to the path.
    if (relative.empty()) {
        return platform::Utf8FromPath(m_path);
    }
    return platform::Utf8FromPath(*this / relative);
}

fs::path TempDir::operator/(std::string_view relativeUtf8) const {
    return (m_path / platform::PathFromUtf8(relativeUtf8)).make_preferred();
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        // Copied, since the text behind getenv's pointer may not outlive the change below.
        m_old = old;
        m_hadOld = true;
    }
    SetEnv("TZ", tz);
    platform::ReloadTimeZone();
}

ScopedTimeZone::~ScopedTimeZone() {
    SetEnv("TZ", m_hadOld ? m_old.c_str() : nullptr);
    platform::ReloadTimeZone();
}

bool ZoneAvailable(const char* tz) {
#ifdef _WIN32
    // The rules of the zone for a year with daylight saving in Europe (2021).
    TIME_ZONE_INFORMATION zone{};
    if (tz == nullptr || ::GetTimeZoneInformationForYear(2021, nullptr, &zone) == FALSE) {
        return false;
    }
    const bool noDaylightSaving = zone.DaylightDate.wMonth == 0;
    const std::string rule(tz);
    if (rule == "JST-9") {
        // Bias is UTC minus local time in minutes, so nine hours ahead gives -540.
        return zone.Bias == -540 && noDaylightSaving;
    }
    if (rule == "UTC0") {
        return zone.Bias == 0 && noDaylightSaving;
    }
    if (rule == "CET-1CEST,M3.5.0,M10.5.0/3") {
        // From the last Sunday of March 02:00 to the last Sunday of October 03:00.
        return zone.Bias == -60 && zone.DaylightBias == -60 && zone.DaylightDate.wMonth == 3 &&
               zone.DaylightDate.wDay == 5 && zone.DaylightDate.wHour == 2 &&
               zone.StandardDate.wMonth == 10 && zone.StandardDate.wDay == 5 && zone.StandardDate.wHour == 3;
    }
    return false;
#else
    return tz != nullptr;
#endif
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_old = old;
        m_hadOld = true;
    }
    SetEnv(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    SetEnv(m_name.c_str(), m_hadOld ? m_old.c_str() : nullptr);
}

std::string ReadFileBytes(const fs::path& file) {
    // Binary mode keeps line ends as they are on Windows. A file that cannot be opened reads as
    // empty.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too, since the stream then stays failed.
    if (!out) {
        throw std::runtime_error("cannot write test file");
    }
}

fs::path TestDataDir() {
    return platform::PathFromUtf8(HARUKOPIER_TEST_DATA_DIR);
}

}  // namespace harukopier::testing
