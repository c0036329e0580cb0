/*
 * Builds the ground that the schedule tests stand on: a temporary folder with one settings file,
 * one log and, for a course, a source and a destination folder named after its letter. The helpers
 * write settings through the store that the tests hand to the schedule checks, then read back
 * stored values and copy folder names. Making a course leaves its schedule unset, so a test
 * switches that on with a later write.
 */
#include "core/schedule/backup_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::testing {

namespace fs = std::filesystem;

// EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT: after a failure
// the test goes on with moment 0.
platform::TimeValue Local(int year, int month, int day, int hour, int minute, int second) {
    const auto moment = platform::FromLocal(year, month, day, hour, minute, second);
    EXPECT_TRUE(moment.has_value()) << year << "-" << month << "-" << day;
    return moment.value_or(0);
}

std::string LocalText(platform::TimeValue moment) {
    return platform::FormatLocal(moment, "%Y-%m-%d %H:%M:%S");
}

// Members are built in the order the class declares them, so dir must stay ahead of store and log,
// and all of these ahead of engine.
BackupWorld::BackupWorld()
    : store(dir / "Harukopier.INI"), log(dir / "Harukopier.log"), engine(store, log, clock) {}

void BackupWorld::Set(const settings::Course& course, const KeyValues& values) {
    std::vector<settings::ProfileWrite> writes;
    for (const auto& [key, value] : values) {
        writes.push_back({std::string(course.section), std::string(key), value});
    }
    // A failed ASSERT leaves only this helper; the calling test is marked failed but carries on.
    ASSERT_TRUE(store.WriteBatch(writes).ok());
}

void BackupWorld::SetTime(const settings::Course& course, const settings::TimeKeyGroup& group,
                          platform::TimeValue moment) {
    ASSERT_TRUE(settings::WriteTimeGroup(store, course.section, group, moment).ok());
}

int BackupWorld::Int(const settings::Course& course, std::string_view key) const {
    return store.GetInt(course.section, key, -999);
}

int BackupWorld::ForceFlag() const {
    return store.GetInt(settings::kRootSection, settings::kForceFlagKey, -999);
}

fs::path BackupWorld::Destination(const settings::Course& course) const {
    return dir / (std::string("dest") + course.letter);
}

void BackupWorld::MakeFolderCourse(const settings::Course& course, int files) {
    const std::string source = std::string("src") + course.letter;
    fs::create_directories(dir / source);
    // Written long before any run: a copy may share them with the copy before it.
    constexpr platform::TimeValue kLongAgo = 946684800;  // 2000-01-01
    for (int i = 0; i < files; ++i) {
        const fs::path file = dir / (source + "/file" + std::to_string(i) + ".txt");
        WriteFileBytes(file, "contents " + std::to_string(i));
        ASSERT_TRUE(platform::SetLastWriteTime(platform::Utf8FromPath(file), kLongAgo).ok());
    }
    fs::create_directories(Destination(course));
    namespace key = settings::key;
    Set(course,
        {{key::kAction, "1"},
         {key::kSourceIsFiles, "0"},
         {key::kSourceIsFolder, "1"},
         {key::kSource, dir.Utf8(source)},
         {key::kDestination, platform::Utf8FromPath(Destination(course)) + platform::kPathSeparator}});
}

void BackupWorld::LetFilesAge() const {
    // A copy shares only files changed more than the time stamp's step (two
    // seconds) before it began.
    const platform::TimeValue aged = clock.Now() + 3;
    // Three, not two, because whole seconds hide a fraction: begun at 10.9, read as 10, the wait
    // ends at 13.0, only 2.1 seconds later.
    while (clock.Now() < aged) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<std::string> BackupWorld::CopyFolders(const settings::Course& course) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a destination that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(Destination(course), ec)) {
        names.push_back(platform::Utf8FromPath(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace harukopier::testing
