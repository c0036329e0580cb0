// Start-up and end of the program: single instance, settings location, the main
// window's lifetime.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/tray_program.h"
#include "core/schedule/backup_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_front_end.h"
#include "fakes/test_support.h"
#include "platform/instance_guard.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/profile_store.h"

namespace harukopier::app {
namespace {

// Runs a whole TrayProgram against a fake front end and clock, with its settings in a temporary
// folder. A test adjusts setup or the scripts of front first, then calls Run, which returns the
// exit code.
class TrayProgramTest : public ::testing::Test {
protected:
    TrayProgramTest() {
        // A guard of its own, so that test processes running side by side (and a
        // Harukopier that may run on this machine) do not meet.
        setup.programName = "Harukopier";
        setup.guardName = "harukopier-test-" + std::to_string(std::random_device{}());
        setup.guardFallbackFolder = dir.path();
        // Stands in for the system's lookup of the settings folder. It creates the folder and
        // counts its calls, so a test can tell that the program never got this far. The name
        // "Harukopier" gives config/Harukopier.INI and config/Harukopier.log.
        setup.locateSettings = [this](std::string_view name) -> platform::Result<platform::SettingsLocation> {
            ++locateCalls;
            const std::filesystem::path folder = dir / "config";
            std::filesystem::create_directories(folder);
            platform::SettingsLocation location;
            location.folder = folder;
            location.settingsFile = folder / (std::string(name) + ".INI");
            location.logFile = folder / (std::string(name) + ".log");
            return location;
        };
    }

    // Must name the same file as locateSettings does for setup.programName, as tests prepare and
    // read the settings through it.
    std::filesystem::path SettingsFile() const { return dir / "config/Harukopier.INI"; }

    // Declared before clock because members are initialised in this order: the zone is in force
    // when 08:00 local time is turned into a moment, 23:00 UTC on the day before.
    testing::ScopedTimeZone zone{"JST-9"};
    testing::TempDir dir;
    testing::FakeClock clock{testing::Local(2024, 7, 1, 8, 0, 0)};
    testing::FakeFrontEnd front;
    AppSetup setup;
    int locateCalls = 0;
};

TEST_F(TrayProgramTest, ASecondCopyEndsAtOnceTouchingNothing) {
    // Held until the test ends, under the same name and folder that the program uses, so Run finds
    // the guard taken.
    const platform::InstanceGuard first = platform::InstanceGuard::Acquire(setup.guardName, dir.path());
    ASSERT_EQ(first.state(), platform::GuardState::Acquired);

    EXPECT_EQ(TrayProgram(front.frontEnd(), clock, setup).Run(), 0);

    EXPECT_TRUE(front.calls.empty());
    // The copy must give up before it looks for its settings, or it would create the folder.
    EXPECT_EQ(locateCalls, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}

TEST_F(TrayProgramTest, RunsTheMainWindowUntilExitAndReleasesTheGuard) {
    // Takes the place of the message loop. Once the exit is confirmed the script returns, the loop
    // ends and Run goes on to clean up.
    front.loopScript = [&] {
        front.menuChoices = {Command::Exit()};
        front.boxAnswers = {BoxAnswer::Yes};
        front.window->OnTrayClick(TrayClick::Context);
    };

    EXPECT_EQ(TrayProgram(front.frontEnd(), clock, setup).Run(), 0);

    // Every timer goes when the exit is confirmed, and again when the window goes.
    std::vector<std::string> killAll;
    // Seven courses with three timers each give 21 lines, course by course.
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G'}) {
        for (const char* kind : {" interval", " day", " day-arm"}) {
            killAll.push_back(std::string("kill ") + letter + kind);
        }
    }
    std::vector<std::string> expected{"connect", "tray add Harukopier", "loop", "menu",
                                      "box Harukopierを終了します。"};
    expected.insert(expected.end(), killAll.begin(), killAll.end());
    expected.insert(expected.end(), {"tray remove", "quit", "loop ended"});
    expected.insert(expected.end(), killAll.begin(), killAll.end());
    expected.insert(expected.end(), {"tray remove", "disconnect"});
    EXPECT_EQ(front.calls, expected);
    EXPECT_EQ(front.boxes[0].caption, "Harukopier");
    settings::ProfileStore store(SettingsFile());
    // The default of -1 tells a missing key from a stored value, so 1 proves that the program
    // wrote the flag.
    EXPECT_EQ(store.GetInt(settings::kRootSection, settings::kForceFlagKey, -1), 1);
    const platform::InstanceGuard next = platform::InstanceGuard::Acquire(setup.guardName, dir.path());
    EXPECT_EQ(next.state(), platform::GuardState::Acquired) << "the guard was released";
}

TEST_F(TrayProgramTest, AQuitDuringStartupEndsTheLoopAtOnce) {
    // A course whose start-up copy hands on a Cancel command.
    {
        settings::ProfileStore store(SettingsFile());
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "src");
        std::filesystem::create_directories(dir / "dest");
        testing::WriteFileBytes(dir / "src/a.txt", "a");
        namespace key = settings::key;
        // An active folder course with one file to copy, due at start-up. The copy is what makes
        // the program pump messages before its loop begins.
        for (const auto& [k, v] : std::vector<std::pair<std::string_view, std::string>>{
                 {key::kAction, "1"},
                 {key::kAtStartup, "1"},
                 {key::kSourceIsFolder, "1"},
                 {key::kSource, dir.Utf8("src")},
                 {key::kDestination, dir.Utf8("dest") + platform::kPathSeparator}}) {
            ASSERT_TRUE(store.SetString("KobexProf A", k, v).ok());
        }
    }
    bool loopRan = false;
    // The close request arrives while the start-up copy is still running, before there is a loop
    // to end.
    front.onPump = [&] { front.window->OnCommand(Command::CloseRequested()); };
    front.loopScript = [&] { loopRan = true; };

    EXPECT_EQ(TrayProgram(front.frontEnd(), clock, setup).Run(), 0);

    EXPECT_FALSE(loopRan);
    // Shows that the request was really sent during start-up; without a pump the test would not
    // have tried its case.
    EXPECT_GE(front.pumps, 1);
    EXPECT_FALSE(front.trayIconShown);
}

TEST_F(TrayProgramTest, StartRemovesTemporaryFilesOfAKilledSaveAndNothingElse) {
#ifdef _WIN32
    const std::string leftover = "Harukopier.INI.tmp-4711-1-0";
#else
    const std::string leftover = ".Harukopier.INI.tmp-4711-1-0";
#endif
    std::filesystem::create_directories(dir / "config");
    // Two leftovers with similar endings: only the one built on the settings file's own name may
    // go. The other belongs to the user and must keep its content.
    testing::WriteFileBytes(dir / "config" / leftover, "[Kobex_root]\r\n");
    testing::WriteFileBytes(dir / "config/notes.tmp-1-2-3", "mine");

    EXPECT_EQ(TrayProgram(front.frontEnd(), clock, setup).Run(), 0);

    EXPECT_FALSE(std::filesystem::exists(dir / "config" / leftover));
    EXPECT_EQ(testing::ReadFileBytes(dir / "config/notes.tmp-1-2-3"), "mine");
}

TEST_F(TrayProgramTest, ASettingsFolderThatCannotBeMadeIsToldAndEndsTheProgram) {
    setup.locateSettings = [](std::string_view) -> platform::Result<platform::SettingsLocation> {
        // The error carries the path, which has to reach the user in the text of the box.
        return platform::OsErrorFromCode(13, "create folder", "/nowhere/Harukopier");
    };
    // The exit code is 1 here, while a second copy and a normal exit both give 0.
    EXPECT_EQ(TrayProgram(front.frontEnd(), clock, setup).Run(), 1);
    ASSERT_EQ(front.boxes.size(), 1U);
    EXPECT_EQ(front.boxes[0].icon, BoxIcon::Stop);
    EXPECT_NE(front.boxes[0].text.find("/nowhere/Harukopier"), std::string::npos);
    EXPECT_FALSE(front.trayIconShown);
}

}  // namespace
}  // namespace harukopier::app
