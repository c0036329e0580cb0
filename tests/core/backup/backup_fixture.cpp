/*
 * Sets up a temporary folder with settings, log and backup engine, and gives tests the means to
 * configure a course, run it and compare what is on disk afterwards. A test stores a course
 * through the setters, chooses the time in context.now, calls Run, and then looks at the copy
 * folders, the recorded time or a snapshot of the tree. Two clocks are in play: the one handed to
 * the engine, which a test sets, and the machine's, which stamps the files. FaultTable is separate
 * and makes chosen file steps fail.
 */
#include "backup_fixture.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "backup/copy_folder_name.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup::testing {

namespace fs = std::filesystem;

// Returns the error code for a file step, or 0 to let it go on. The first rule with the same step
// and a matching path end wins. The watcher is told of each step before that, whether or not a
// rule matches.
int FaultTable::FaultFor(platform::FileStep step, std::string_view path) {
    if (m_watch) {
        m_watch(step, path);
    }
    for (const Rule& rule : m_rules) {
        // The length is compared first: for a path shorter than the rule's end, the subtraction
        // would wrap around and substr would throw. An end of "a.txt" matches "src/a.txt", and an
        // empty end matches every path.
        const bool ends = path.size() >= rule.pathEnd.size() &&
                          path.substr(path.size() - rule.pathEnd.size()) == rule.pathEnd;
        if (rule.step == step && ends) {
            ++m_hits;
            return rule.code;
        }
    }
    return 0;
}

void SetLastWrite(const fs::path& path, platform::TimeValue seconds) {
    // ASSERT_TRUE needs a void function and leaves only this one on failure; the calling test runs
    // on, marked as failed.
    ASSERT_TRUE(platform::SetLastWriteTime(platform::Utf8FromPath(path), seconds).ok());
}

std::string Utf8(const fs::path& path) {
    return platform::Utf8FromPath(path);
}

namespace {

// Puts all that matters about an entry into one string, so that two trees can be compared as maps.
std::string Describe(const fs::directory_entry& entry) {
    std::error_code ec;
    const auto status = entry.symlink_status(ec);
    // symlink_status does not follow links, so a link to a folder is described by its target and
    // not as a folder.
    if (fs::is_symlink(status)) {
        return "link:" + Utf8(fs::read_symlink(entry.path(), ec));
    }
    if (fs::is_directory(status)) {
        return "folder";
    }
    const auto info = platform::InspectEntry(Utf8(entry.path()));
    // Content, last write time and permissions all count, so a rewrite with the same bytes shows
    // if its time differs. Permissions appear in decimal: 0644 reads 420. A time of -1 means the
    // entry could not be inspected.
    return "file:" + ReadFileBytes(entry.path()) + ":" + std::to_string(info ? info.value().lastWrite : -1) +
           ":" + std::to_string(static_cast<int>(status.permissions()));
}

}  // namespace

// Maps each path relative to root to its description. A missing root gives an empty map, and an
// error on the way ends the walk with what was gathered so far.
TreeState Snapshot(const fs::path& root) {
    TreeState state;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        state[Utf8(it->path().lexically_relative(root))] = Describe(*it);
    }
    return state;
}

BackupTest::BackupTest() {
    // The folder comes first, as settings and log live in it; the engine comes last, as it is
    // built on the store and the log.
    fs::create_directories(dir / "config");
    store = std::make_unique<settings::ProfileStore>(SettingsFile());
    log = std::make_unique<RunLog>(LogFile());
    engine = std::make_unique<BackupEngine>(*store, *log, clock);
    context.now = Tick(7, 8, 9);
}

platform::TimeValue BackupTest::MachineNow() {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return static_cast<platform::TimeValue>(now);
}

// Waits for the next full second, so that files written afterwards differ in whole seconds from
// earlier ones. Called at 12.30 s, it returns shortly after 13.05 s.
void BackupTest::NextSecond() {
    const platform::TimeValue now = MachineNow();
    while (MachineNow() == now) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // File times come from a coarser clock, which lags by a few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A moment at least an hour ahead of the machine's clock, and so later than the files a test has
// just written. Later(2) is 3720 seconds from now.
platform::TimeValue BackupTest::Later(int minutes) {
    return MachineNow() + 3600 + 60 * static_cast<platform::TimeValue>(minutes);
}

// Local time in March 2024; only the day and the time of day can be chosen.
platform::TimeValue BackupTest::Tick(int hour, int minute, int second, int day) {
    return platform::FromLocal(2024, 3, day, hour, minute, second).value();
}

void BackupTest::SetFolderCourse(std::string_view section, const std::string& source,
                                 const std::string& destination) {
    namespace key = settings::key;
    // Both source switches are written, so a section that held a file course before changes over
    // completely.
    ASSERT_TRUE(store->SetInt(section, key::kSourceIsFiles, 0).ok());
    ASSERT_TRUE(store->SetInt(section, key::kSourceIsFolder, 1).ok());
    ASSERT_TRUE(store->SetString(section, key::kSource, source).ok());
    ASSERT_TRUE(store->SetString(section, key::kDestination, destination).ok());
}

void BackupTest::SetFileCourse(std::string_view section, const std::vector<std::string>& files,
                               const std::string& destination) {
    namespace key = settings::key;
    std::string list;
    for (const auto& file : files) {
        // The separator goes before each file but the first, so the list has none at its end; no
        // files give an empty string.
        list += (list.empty() ? "" : std::string(settings::kListSeparator)) + file;
    }
    ASSERT_TRUE(store->SetInt(section, key::kSourceIsFiles, 1).ok());
    ASSERT_TRUE(store->SetInt(section, key::kSourceIsFolder, 0).ok());
    ASSERT_TRUE(store->SetString(section, key::kSource, list).ok());
    ASSERT_TRUE(store->SetString(section, key::kDestination, destination).ok());
}

void BackupTest::SetCountLimit(std::string_view section, int limit) {
    ASSERT_TRUE(store->SetInt(section, settings::key::kCountLimitOn, 1).ok());
    ASSERT_TRUE(store->SetString(section, settings::key::kCountLimit, std::to_string(limit)).ok());
}

void BackupTest::SetForceFlag(int value) {
    ASSERT_TRUE(store->SetInt(settings::kRootSection, settings::kForceFlagKey, value).ok());
}

int BackupTest::ForceFlag() const {
    // The default of -1 keeps a missing flag apart from a stored 0 or 1.
    return store->GetInt(settings::kRootSection, settings::kForceFlagKey, -1);
}

std::string BackupTest::DestinationValue(std::string_view relative) const {
    return dir.Utf8(relative) + platform::kPathSeparator;
}

RunReport BackupTest::Run(const settings::Course& course) {
    return engine->RunBackup(context, course);
}

std::vector<std::string> BackupTest::CopyFolders(std::string_view destination, char letter) const {
    std::vector<std::string> names;
    std::error_code ec;
    const std::string prefix = std::string("Kobex") + letter;
    // With the error code, a destination that does not exist gives an empty list instead of an
    // exception. Only the start of the name is compared, so anything beginning with it is listed.
    for (const auto& entry : fs::directory_iterator(dir / destination, ec)) {
        const std::string name = Utf8(entry.path().filename());
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    // Directory order is unspecified. Sorting also puts the copies of one course in order of time,
    // as their names go on with year, month, day and time.
    std::sort(names.begin(), names.end());
    return names;
}

std::string BackupTest::LogText() const {
    return ReadFileBytes(LogFile());
}

bool BackupTest::HasRecordedTime(std::string_view section) const {
    return settings::ReadTimeFields(*store, section, settings::kRecordedSourceKeys).year > 0;
}

std::optional<platform::TimeValue> BackupTest::RecordedMoment(std::string_view section) const {
    const settings::StoredTimeFields fields =
        settings::ReadTimeFields(*store, section, settings::kRecordedSourceKeys);
    // A year of 0 or less means nothing is recorded; such fields are not turned into a moment.
    if (fields.year <= 0) {
        return std::nullopt;
    }
    return settings::ToMoment(fields);
}

// The latest write or change time among the paths and everything below them, or 0 if nothing could
// be inspected.
platform::TimeValue NewestDate(const std::vector<fs::path>& paths) {
    platform::TimeValue newest = 0;
    const auto take = [&newest](const fs::path& path) {
        if (const auto info = platform::InspectEntry(Utf8(path))) {
            newest = std::max({newest, info.value().lastWrite, info.value().lastChange});
        }
    };
    for (const fs::path& path : paths) {
        take(path);
        std::error_code ec;
        // A link to a folder counts with its own times only; what it points to is not walked.
        if (!fs::is_directory(fs::symlink_status(path, ec))) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            take(it->path());
        }
    }
    return newest;
}

// The tree without the settings folder and the copies of one course, for showing that a run left
// everything else alone. Copies of other letters stay in.
TreeState BackupTest::StateOutsideCopies(char letter) const {
    TreeState state = Snapshot(dir.path());
    std::erase_if(state, [letter](const auto& item) {
        const fs::path relative = platform::PathFromUtf8(item.first);
        // Only a top-level "config" is dropped; src/config would stay.
        if (relative.begin() != relative.end() && Utf8(*relative.begin()) == "config") {
            return true;
        }
        // Each part of the path is tested, so the contents of a copy folder go with it:
        // dst/KobexA20300305100000/a.txt is dropped for 'A'. Unfinished copies are dropped in the
        // same way.
        return std::any_of(relative.begin(), relative.end(), [letter](const fs::path& part) {
            const std::string name = Utf8(part);
            return IsCopyFolderName(name, letter) || IsPartialCopyFolderName(name, letter);
        });
    });
    return state;
}

}  // namespace harukopier::backup::testing
