#pragma once
// A course on the real file system: a temporary folder holding the settings
// file, the run log, a source and a destination, and the run context that the
// main window would own.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_run.h"
#include "backup/run_context.h"
#include "backup/run_log.h"
#include "fakes/course_of.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "platform/calendar.h"
#include "platform/file_faults.h"
#include "settings/course.h"
#include "settings/profile_store.h"

namespace harukopier::backup::testing {

using harukopier::testing::ReadFileBytes;
using harukopier::testing::TempDir;
using harukopier::testing::WriteFileBytes;

// An event pump that counts the events it was asked to hand on and can run a
// handler at a chosen call, as a timer tick arriving in the middle of a copy.
class FakeEventPump final : public EventPump {
public:
    void PumpOne() override {
        ++m_calls;
        if (m_handler) {
            m_handler(m_calls);
        }
    }
    int calls() const { return m_calls; }
    void OnEvent(std::function<void(int call)> handler) { m_handler = std::move(handler); }

private:
    int m_calls = 0;
    std::function<void(int)> m_handler;
};

// OS error codes of the faults that tests inject, as this platform gives them.
namespace os_code {
#ifdef _WIN32
inline constexpr int kDiskFull = 112;       // ERROR_DISK_FULL
inline constexpr int kQuotaFull = 39;       // ERROR_HANDLE_DISK_FULL
inline constexpr int kReadOnlyVolume = 19;  // ERROR_WRITE_PROTECT
inline constexpr int kFileNotFound = 2;     // ERROR_FILE_NOT_FOUND
inline constexpr int kPathNotFound = 3;     // ERROR_PATH_NOT_FOUND
inline constexpr int kAccessDenied = 5;     // ERROR_ACCESS_DENIED
inline constexpr int kLocked = 32;          // ERROR_SHARING_VIOLATION
inline constexpr int kIoError = 1117;       // ERROR_IO_DEVICE
inline constexpr int kFileTooLarge = 223;   // ERROR_FILE_TOO_LARGE
inline constexpr int kInvalidName = 123;    // ERROR_INVALID_NAME
inline constexpr int kNoHardLinks = 1;      // ERROR_INVALID_FUNCTION, as FAT answers CreateHardLinkW
#else
inline constexpr int kDiskFull = 28;        // ENOSPC
inline constexpr int kQuotaFull = 122;      // EDQUOT
inline constexpr int kReadOnlyVolume = 30;  // EROFS
inline constexpr int kFileNotFound = 2;     // ENOENT
inline constexpr int kPathNotFound = 2;     // ENOENT
inline constexpr int kAccessDenied = 13;    // EACCES
inline constexpr int kLocked = 11;          // EAGAIN, as a file lock refuses
inline constexpr int kIoError = 5;          // EIO
inline constexpr int kFileTooLarge = 27;    // EFBIG
inline constexpr int kInvalidName = 22;     // EINVAL
inline constexpr int kNoHardLinks = 1;      // EPERM, as FAT and exFAT answer link()
#endif
}  // namespace os_code

// Faults injected at the file-operation layer: each rule fails one step on
// every path that ends with its text; `watch` sees every step asked.
class FaultTable final : public platform::FaultInjector {
public:
    struct Rule {
        platform::FileStep step;
        std::string pathEnd;
        int code;
    };
    explicit FaultTable(std::vector<Rule> rules) : m_rules(std::move(rules)) {}
    int FaultFor(platform::FileStep step, std::string_view path) override;
    void Watch(std::function<void(platform::FileStep, std::string_view)> watch) {
        m_watch = std::move(watch);
    }
    int hits() const { return m_hits; }

private:
    std::vector<Rule> m_rules;
    std::function<void(platform::FileStep, std::string_view)> m_watch;
    int m_hits = 0;
};

void SetLastWrite(const std::filesystem::path& path, platform::TimeValue seconds);
std::string Utf8(const std::filesystem::path& path);

// Relative path -> what it is (kind, contents, modification time); the whole
// state that a backup run could change.
using TreeState = std::map<std::string, std::string>;
TreeState Snapshot(const std::filesystem::path& root);

// The newest date (the later of last write and last change) of the entries
// `paths` and, for folders, of everything under them.
platform::TimeValue NewestDate(const std::vector<std::filesystem::path>& paths);

using harukopier::testing::CourseOf;

class BackupTest : public ::testing::Test {
protected:
    BackupTest();

    // The settings file and the log live beside, not inside, source and destination.
    std::filesystem::path SettingsFile() const { return dir / "config/Harukopier.INI"; }
    std::filesystem::path LogFile() const { return dir / "config/Harukopier.log"; }

    // A folder course: source folder, destination with its trailing separator.
    void SetFolderCourse(std::string_view section, const std::string& source, const std::string& destination);
    void SetFileCourse(std::string_view section, const std::vector<std::string>& files,
                       const std::string& destination);
    void SetCountLimit(std::string_view section, int limit);
    void SetForceFlag(int value);
    int ForceFlag() const;
    // The destination value as the dialog stores it: the folder and one separator.
    std::string DestinationValue(std::string_view relative) const;

    RunReport Run(const settings::Course& course = CourseOf('A'));
    // Tick time of local 2024-03-05 hh:mm:ss (time zone JST-9).
    static platform::TimeValue Tick(int hour, int minute, int second, int day = 5);
    // A last-write time later than anything the test has written so far.
    static platform::TimeValue Later(int minutes = 0);
    static platform::TimeValue MachineNow();
    // Waits for the machine's clock to reach its next second: a change made
    // then is dated after everything written before (change times follow the
    // machine's clock and cannot be set).
    static void NextSecond();

    // Names of the folders of `letter` in the destination whose name starts
    // "Kobex" + letter, sorted.
    std::vector<std::string> CopyFolders(std::string_view destination, char letter = 'A') const;
    std::string LogText() const;
    bool HasRecordedTime(std::string_view section = "KobexProf A") const;
    // The recorded source time as a moment; nullopt when none is recorded.
    std::optional<platform::TimeValue> RecordedMoment(std::string_view section = "KobexProf A") const;

    // State of everything under `dir` except the settings folder and copy folders of `letter`.
    TreeState StateOutsideCopies(char letter = 'A') const;

    harukopier::testing::ScopedTimeZone zone{"JST-9"};
    TempDir dir;
    std::unique_ptr<settings::ProfileStore> store;
    std::unique_ptr<RunLog> log;
    // The program's clock stands two days after the machine's: every file the
    // test writes, and every time from Later(), lies in the program's past.
    harukopier::testing::FakeClock clock{MachineNow() + 2 * 86400};
    std::unique_ptr<BackupEngine> engine;
    RunContext context;
};

}  // namespace harukopier::backup::testing
