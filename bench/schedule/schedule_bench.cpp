// One simulated hour of a resident Harukopier: seven active courses with their
// interval and day schedules on and nothing due, each day timer ticking every
// second and each interval timer every minute, against a real settings file.
// Prints the CPU time that an hour of running costs, against the goal of 0.05 %
// of one core (1.8 s per hour), and the cost of the bare settings reads that the
// ticks need, measured in the same run, as a peer.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/front_end.h"
#include "app/main_window.h"
#include "backup/backup_run.h"
#include "backup/run_log.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/path_text.h"
#include "settings/course.h"
#include "settings/keys.h"
#include "settings/profile_store.h"
#include "settings/time_keys.h"

namespace {

using namespace harukopier;
namespace fs = std::filesystem;
namespace key = settings::key;

class SimulatedClock final : public platform::Clock {
public:
    platform::TimeValue Now() const override { return now; }
    platform::TimeValue now = 0;
};

// A front end that does nothing: the benchmark drives the ticks itself.
class QuietFrontEnd final : public schedule::TimerService,
                            public backup::EventPump,
                            public app::MessageBoxes,
                            public app::TrayIcon,
                            public app::ModalWindows,
                            public app::EventLoop {
public:
    app::FrontEnd frontEnd() { return {*this, *this, *this, *this, *this, *this}; }
    void Arm(schedule::TimerId, int) override { ++armed; }
    void Kill(schedule::TimerId) override {}
    void PumpOne() override {}
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest&) override {
        ++boxes;
        return app::BoxAnswer::Ok;
    }
    void AddTrayIcon(std::string_view) override {}
    void RemoveTrayIcon() override {}
    std::optional<app::Command> ShowPopupMenu(std::span<const app::MenuItem>) override {
        return std::nullopt;
    }
    void ShowNotice(const app::Notice&) override { ++notices; }
    void SetTip(std::string_view /*tip*/) override {}
    void RunCourseDialog(char, settings::ProfileStore&, app::ModalBoxWatch&) override {}
    void RaiseCourseDialog(char) override {}
    void RunVersionBox(std::string_view) override {}
    void Connect(app::MainWindowEvents*) override {}
    void RunEventLoop() override {}
    void RequestQuit() override {}

    int armed = 0;
    int boxes = 0;
    int notices = 0;
};

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Folder {
    fs::path path;
    Folder() {
        std::random_device random;
        path = fs::temp_directory_path() / ("harukopier-bench-" + std::to_string(random()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Every course as the settings dialog saves it: active, a folder source, a
// destination, an interval of 2 hours, and a day rule at 3:00 (every day for A–C,
// weekly for D–E, every N + 1 days for F–G).
void WriteCourses(settings::ProfileStore& store, const Folder& folder, platform::TimeValue savedAt) {
    for (const settings::Course& course : settings::kCourses) {
        const std::string letter(1, course.letter);
        fs::create_directories(folder.path / ("src" + letter));
        fs::create_directories(folder.path / ("dest" + letter));
        std::vector<settings::ProfileWrite> writes =
            settings::TimeGroupWrites(course.section, settings::kIntervalReferenceKeys, savedAt);
        const auto day = settings::TimeGroupWrites(course.section, settings::kDayReferenceKeys, savedAt);
        writes.insert(writes.end(), day.begin(), day.end());
        const char* rule = course.index <= 3 ? "all" : course.index <= 5 ? "week" : "inte";
        auto put = [&](std::string_view name, std::string value) {
            writes.push_back({std::string(course.section), std::string(name), std::move(value)});
        };
        put(key::kAction, "1");
        put(key::kSourceIsFiles, "0");
        put(key::kSourceIsFolder, "1");
        put(key::kSameAsSource, "0");
        put(key::kSource, platform::Utf8FromPath(folder.path / ("src" + letter)));
        put(key::kDestination,
            platform::Utf8FromPath(folder.path / ("dest" + letter)) + platform::kPathSeparator);
        put(key::kAtStartup, "0");
        put(key::kByInterval, "1");
        put(key::kIntervalCount, "2");
        put(key::kIntervalMinutes, "0");
        put(key::kIntervalHours, "1");
        put(key::kByDay, "1");
        put(key::kEveryDay, std::string(rule) == "all" ? "1" : "0");
        put(key::kEveryNDays, std::string(rule) == "inte" ? "1" : "0");
        put(key::kWeekly, std::string(rule) == "week" ? "1" : "0");
        put(key::kDayInterval, "3");
        put(key::kWeekday, "2");
        put(key::kHour, "3");
        put(key::kCountLimitOn, "1");
        put(key::kCapacityLimitOn, "0");
        put(key::kCountLimit, "100");
        put(key::kCapacityLimit, "1");
        put(key::kDiskWarning, "1");
        if (!store.WriteBatch(writes).ok()) {
            (void)std::fprintf(stderr, "cannot write the settings file\n");
            std::exit(2);
        }
    }
}

bool AnyCopyFolder(const Folder& folder) {
    for (const settings::Course& course : settings::kCourses) {
        std::error_code ec;
        if (!fs::is_empty(folder.path / (std::string("dest") + course.letter), ec)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main() {
    constexpr int kSeconds = 3600;
    Folder folder;
    settings::ProfileStore store(folder.path / "Harukopier.INI");
    backup::RunLog log(folder.path / "Harukopier.log");
    SimulatedClock clock;
    backup::BackupEngine engine(store, log, clock);
    // Saved at 10:00:30 with an interval of 2 hours: the hour from 10:00:30 to
    // 11:00:30 reaches no multiple of 120 minutes, and 3:00 lies outside it.
    const platform::TimeValue start = platform::FromLocal(2024, 7, 2, 10, 0, 30).value_or(0);
    WriteCourses(store, folder, start - 30);
    clock.now = start;

    QuietFrontEnd front;
    app::MainWindow window({store, engine, log, clock}, front.frontEnd(), "Harukopier");
    window.Start();

    const double before = CpuSeconds();
    for (int second = 1; second <= kSeconds; ++second) {
        clock.now = start + second;
        for (const settings::Course& course : settings::kCourses) {
            window.OnTimer({course.letter, schedule::TimerKind::Day});
        }
        if (second % 60 == 0) {
            for (const settings::Course& course : settings::kCourses) {
                window.OnTimer({course.letter, schedule::TimerKind::Interval});
            }
        }
    }
    const double scheduler = CpuSeconds() - before;

    // Peer: the two reads that every day tick makes first, straight from the store.
    const double peerBefore = CpuSeconds();
    long sum = 0;
    for (int second = 1; second <= kSeconds; ++second) {
        for (const settings::Course& course : settings::kCourses) {
            sum += store.GetInt(course.section, key::kAction, 0);
            sum += store.GetInt(course.section, key::kByDay, 0);
        }
    }
    const double peer = CpuSeconds() - peerBefore;

    if (front.armed != 14 || front.boxes != 0 || front.notices != 0 || AnyCopyFolder(folder) || sum == 0) {
        (void)std::fprintf(stderr,
                           "the simulated hour did not run as set up (timers %d, boxes %d, notices %d)\n",
                           front.armed, front.boxes, front.notices);
        return 1;
    }
    constexpr double kGoalSeconds = 1.8;
    std::printf("schedule: %d day ticks and %d interval ticks of 7 courses, nothing due\n", kSeconds * 7,
                60 * 7);
    std::printf("  CPU per hour of running: %.3f s = %.4f %% of one core (goal < %.1f s: %.1f%% of it)\n",
                scheduler, scheduler / kSeconds * 100.0, kGoalSeconds, scheduler / kGoalSeconds * 100.0);
    std::printf("  peer, 2 bare settings reads per day tick: %.3f s; scheduler / peer = %.1f\n", peer,
                peer > 0 ? scheduler / peer : 0.0);
    return scheduler < kGoalSeconds ? 0 : 3;
}
