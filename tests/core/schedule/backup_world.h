#pragma once
// A real settings file, run log, backup engine and real folders in a temporary
// folder, with helpers to set up courses. Shared by the schedule and app suites.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_run.h"
#include "backup/run_log.h"
#include "fakes/course_of.h"
#include "fakes/test_support.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "settings/course.h"
#include "settings/profile_store.h"
#include "settings/time_keys.h"

namespace harukopier::testing {

using KeyValues = std::vector<std::pair<std::string_view, std::string>>;

// The moment of a local date and time (the test's time zone); fails the test when
// it cannot be converted.
platform::TimeValue Local(int year, int month, int day, int hour, int minute, int second);

// "2024-03-05 07:08:09" in local time, for messages.
std::string LocalText(platform::TimeValue moment);

class BackupWorld {
public:
    BackupWorld();

    TempDir dir;
    settings::ProfileStore store;
    backup::RunLog log;
    // The backup runs date changes of their sources by the machine's clock, as
    // the file system dates the test's writes.
    platform::SystemClock clock;
    backup::BackupEngine engine;

    void Set(const settings::Course& course, const KeyValues& values);
    void SetTime(const settings::Course& course, const settings::TimeKeyGroup& group,
                 platform::TimeValue moment);
    int Int(const settings::Course& course, std::string_view key) const;
    int ForceFlag() const;

    // An active course that backs up a folder of `files` small files into its own
    // destination folder; nothing scheduled yet.
    void MakeFolderCourse(const settings::Course& course, int files = 3);
    // Waits until every file made so far was last changed well before the
    // machine's clock (change times cannot be set back), as a user's files
    // are: only then may a copy share them with the copy before it.
    void LetFilesAge() const;
    // The names of the course's copy folders in its destination, sorted.
    std::vector<std::string> CopyFolders(const settings::Course& course) const;
    std::filesystem::path Destination(const settings::Course& course) const;
};

}  // namespace harukopier::testing
