// The real program, started as a user starts it (no desktop here: headless on the
// offscreen platform), with its own settings folder and, where a schedule is
// tested, libfaketime moving its clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/test_support.h"
#include "platform/calendar.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "program_run.h"

namespace harukopier::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Seconds since midnight of a copy folder's time stamp: "KobexA20260105090000" -> 32400.
int SecondOfDay(const std::string& copyFolder) {
    const std::string time = copyFolder.substr(copyFolder.size() - 6);
    return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(2, 2)) * 60 +
           std::stoi(time.substr(4, 2));
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_box / "source/sub/深い");
        fs::create_directories(m_box / "dest");
        WriteFileBytes(m_box / "source/a.txt", "alpha");
        WriteFileBytes(m_box / "source/sub/b.txt", "beta");
        WriteFileBytes(m_box / "source/sub/深い/春.txt", "haru");
    }

    void RequireFaketime() {
        if (LibFaketime().empty()) {
            GTEST_SKIP() << "libfaketime is not installed";
        }
    }

    // Course A: active, the folder `source` into `dest`, with `more` key lines.
    void WriteCourseA(const std::string& more) {
        m_box.WriteSettings(
            "[KobexProf A]\npage1_action=1\npage1_radi_file=0\npage1_radi_folder=1\npage1_edi_moto=" +
            m_box.Utf8("source") + "\npage1_edi_saki=" + m_box.Utf8("dest") + "/\n" + more);
    }

    RunningProgram& Start(const std::optional<FakeTime>& time = std::nullopt) {
        m_programs.push_back(std::make_unique<RunningProgram>(m_box, time, m_box / "stderr.txt"));
        EXPECT_TRUE(m_programs.back()->started());
        return *m_programs.back();
    }

    // The program has finished its start-up once it has written its note.
    bool Started() const {
        return ReadFileBytes(m_box / "stderr.txt").find("settings:") != std::string::npos;
    }

    void Stop(RunningProgram& program) {
        program.Signal(SIGTERM);
        const std::optional<int> status = program.WaitForExit();
        ASSERT_TRUE(status.has_value()) << "the program did not end after SIGTERM";
        EXPECT_EQ(*status, 0);
    }

    // Adds a file to the source folder, dated 55 seconds after the tick time of
    // the newest copy: after the moment its run began to read the source, and
    // before the next one-minute tick, by the program's own clock. (The machine
    // dates its writes by its clock, which may lie in the future of a program
    // whose clock is moved back, and a file of the future is no change until
    // its time has come.)
    void TouchSource(int n) {
        const fs::path file = m_box / ("source/new" + std::to_string(n) + ".txt");
        WriteFileBytes(file, std::to_string(n));
        const std::vector<std::string> copies = CopyFolders(m_box / "dest");
        ASSERT_FALSE(copies.empty());
        const std::string stamp = copies.back().substr(copies.back().size() - 14);
        const testing::ScopedTimeZone zone("JST-9");
        const auto tick = platform::FromLocal(std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)),
                                              std::stoi(stamp.substr(6, 2)), std::stoi(stamp.substr(8, 2)),
                                              std::stoi(stamp.substr(10, 2)), std::stoi(stamp.substr(12, 2)));
        ASSERT_TRUE(tick.has_value()) << stamp;
        ASSERT_TRUE(platform::SetLastWriteTime(platform::Utf8FromPath(file), *tick + 55).ok());
    }

    Sandbox m_box;
    std::vector<std::unique_ptr<RunningProgram>> m_programs;
};

TEST_F(ProgramTest, StartupBackupCopiesTheFolderTreeAndRecordsTheSourceTime) {
    RequireFaketime();
    WriteCourseA("page2_kido_che=1\n");
    RunningProgram& program = Start(FakeTime{"2026-01-05 08:59:58"});
    // The run is over once it has recorded the source time.
    ASSERT_TRUE(WaitUntil([&] {
        return Started() && CopyFolders(m_box / "dest").size() == 1 &&
               m_box.ReadSettings().find("_sEc=") != std::string::npos;
    }));
    const std::string copy = CopyFolders(m_box / "dest").front();
    EXPECT_TRUE(copy.starts_with("KobexA20260105")) << copy;
    EXPECT_GE(SecondOfDay(copy), 8 * 3600 + 59 * 60 + 58) << copy;
    const fs::path copied = m_box / "dest" / copy;
    EXPECT_EQ(ReadFileBytes(copied / "a.txt"), "alpha");
    EXPECT_EQ(ReadFileBytes(copied / "sub/b.txt"), "beta");
    EXPECT_EQ(ReadFileBytes(copied / "sub/深い/春.txt"), "haru");
    EXPECT_FALSE(fs::exists(copied / "source"));  // the contents, not the folder itself

    const std::string settings = m_box.ReadSettings();
    for (const char* key : {"_yEar=", "_mOn=", "_dAy=", "_hOu=", "_mIn=", "_sEc="}) {
        EXPECT_NE(settings.find(key), std::string::npos) << key << " in\n" << settings;
    }
    const std::size_t root = settings.find("[Kobex_root]");
    ASSERT_NE(root, std::string::npos) << settings;
    EXPECT_NE(settings.find("flag=1", root), std::string::npos) << settings;
    Stop(program);
    EXPECT_NE(ReadFileBytes(m_box.logFile()).find(copy), std::string::npos);
}

// How many runs the run log says were completed.
std::size_t CompletedRuns(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = log.find("完了、"); at != std::string::npos; at = log.find("完了、", at + 1)) {
        ++count;
    }
    return count;
}

// Each start backs the course up at start-up, where the unchanged test applies:
// a start finds a change only if the program's test sees one. The machine's own
// clock runs the program here, as change times are the machine's.
TEST_F(ProgramTest, AnOlderVersionAndAnotherSourceAreEachBackedUpAtTheNextStart) {
    // The second source exists from the start, its files dated long ago: by the
    // third start nothing in it has changed since the second start's record.
    fs::create_directories(m_box / "source2");
    WriteFileBytes(m_box / "source2/other.txt", "other");
    for (const char* name : {"source2/other.txt", "source2"}) {
        ASSERT_TRUE(platform::SetLastWriteTime(m_box.Utf8(name), 1577836800).ok());  // 2020-01-01
    }
    WriteCourseA("page2_kido_che=1\n");
    const auto startAndBackUp = [&](std::size_t copies) {
        RunningProgram& program = Start();
        // The log's line comes last, once the copy and the source time are recorded.
        ASSERT_TRUE(WaitUntil([&] {
            return CopyFolders(m_box / "dest").size() == copies &&
                   CompletedRuns(ReadFileBytes(m_box.logFile())) == copies;
        })) << "start "
            << copies << " made no copy\n"
            << ReadFileBytes(m_box.logFile());
        Stop(program);
        // The next change falls in a later second than the record.
        std::this_thread::sleep_for(1100ms);
    };
    // Every file of both sources dates from a second before the first run reads them.
    std::this_thread::sleep_for(1100ms);
    startAndBackUp(1);

    // Replaced in place by an older version: its modification time is long before
    // the record, only its change time is new.
    WriteFileBytes(m_box / "source/a.txt", "older alpha");
    ASSERT_TRUE(platform::SetLastWriteTime(m_box.Utf8("source/a.txt"), 1577836800).ok());
    startAndBackUp(2);
    EXPECT_EQ(ReadFileBytes(m_box / "dest" / CopyFolders(m_box / "dest").back() / "a.txt"), "older alpha");

    // The source changed by hand to the second folder, nothing of which changed
    // since the record: the record belongs to the first source.
    std::string settings = m_box.ReadSettings();
    const std::string key = "page1_edi_moto=";
    const std::size_t at = settings.find(key);
    ASSERT_NE(at, std::string::npos) << settings;
    const std::size_t end = settings.find_first_of("\r\n", at);
    settings.replace(at, end - at, key + m_box.Utf8("source2"));
    m_box.WriteSettings(settings);
    startAndBackUp(3);
    const fs::path third = m_box / "dest" / CopyFolders(m_box / "dest").back();
    EXPECT_EQ(ReadFileBytes(third / "other.txt"), "other");
    EXPECT_FALSE(fs::exists(third / "a.txt"));
}

// The settings folder inside the source (a home folder backed up whole): every
// run rewrites the program's own files there (the settings file, the run log,
// the course's state file), and none of them is a change of the source, so a
// start with nothing else changed makes no copy; a file of the user's there is
// backed up at the next start.
TEST_F(ProgramTest, TheProgramsOwnFilesInsideTheSourceAreNoChangeOfIt) {
    WriteFileBytes(m_box / "config/notes.txt", "the user's own");
    m_box.WriteSettings(
        "[KobexProf A]\npage1_action=1\npage1_radi_file=0\npage1_radi_folder=1\npage1_edi_moto=" +
        m_box.Utf8("config") + "\npage1_edi_saki=" + m_box.Utf8("dest") + "/\npage2_kido_che=1\n");
    const auto start = [&](std::size_t completed) {
        // What the start finds was written in an earlier second than its run.
        std::this_thread::sleep_for(1100ms);
        RunningProgram& program = Start();
        ASSERT_TRUE(WaitUntil([&] {
            return Started() && CompletedRuns(ReadFileBytes(m_box.logFile())) >= 1;
        })) << ReadFileBytes(m_box.logFile());
        // A start that finds no change writes no line: give a copy time to show.
        WaitUntil([&] { return CompletedRuns(ReadFileBytes(m_box.logFile())) > completed; }, 3s);
        Stop(program);
    };
    start(1);
    ASSERT_EQ(CopyFolders(m_box / "dest").size(), 1U);
    ASSERT_TRUE(fs::exists(m_box / "config/Harukopier/Harukopier.A.state"));
    start(1);
    start(1);
    EXPECT_EQ(CopyFolders(m_box / "dest").size(), 1U) << ReadFileBytes(m_box.logFile());

    std::this_thread::sleep_for(1100ms);
    WriteFileBytes(m_box / "config/notes.txt", "edited");
    start(2);
    ASSERT_EQ(CopyFolders(m_box / "dest").size(), 2U) << ReadFileBytes(m_box.logFile());
    EXPECT_EQ(ReadFileBytes(m_box / "dest" / CopyFolders(m_box / "dest").back() / "notes.txt"), "edited");
}

// The recorded source time is local time without its offset. On the night that
// summer time ends in Berlin, a time recorded at 02:10:01 summer time was read at
// the next start, at 02:30 winter time, as 02:10:01 winter time: an hour late, so
// that an edit made at 02:40 summer time was taken for backed up.
TEST_F(ProgramTest, AnEditInTheRepeatedAutumnHourIsBackedUpAtTheNextStart) {
    RequireFaketime();
    const std::string berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
    constexpr platform::TimeValue kAutumnChangeUtc = 1729990800;  // 2024-10-27 01:00 UTC, 03:00 CEST
    for (const char* name : {"source/a.txt", "source/sub/b.txt", "source/sub/深い/春.txt"}) {
        // 00:10 UTC: 02:10 summer time.
        ASSERT_TRUE(platform::SetLastWriteTime(m_box.Utf8(name), kAutumnChangeUtc - 3000).ok());
    }
    WriteCourseA("page2_kido_che=1\n");
    const auto startAndWait = [&](const char* startJst, std::size_t runs) {
        RunningProgram& program = Start(FakeTime{startJst, 1, berlin});
        const bool ran =
            WaitUntil([&] { return CompletedRuns(ReadFileBytes(m_box.logFile())) == runs; }, 15s);
        Stop(program);
        return ran;
    };
    // 00:20 UTC: 02:20 summer time.
    ASSERT_TRUE(startAndWait("2024-10-27 09:20:00", 1)) << ReadFileBytes(m_box.logFile());
    const std::string settings = m_box.ReadSettings();
    ASSERT_NE(settings.find("_hOu=02"), std::string::npos) << settings;
    ASSERT_NE(settings.find("_mIn=10"), std::string::npos) << settings;

    WriteFileBytes(m_box / "source/a.txt", "edited at 02:40 summer time");  // 00:40 UTC
    ASSERT_TRUE(platform::SetLastWriteTime(m_box.Utf8("source/a.txt"), kAutumnChangeUtc - 1200).ok());
    // 01:30 UTC: 02:30 winter time.
    EXPECT_TRUE(startAndWait("2024-10-27 10:30:00", 2)) << ReadFileBytes(m_box.logFile());
    const std::vector<std::string> copies = CopyFolders(m_box / "dest");
    ASSERT_EQ(copies, (std::vector<std::string>{"KobexA20241027022000", "KobexA20241027023000"}));
    EXPECT_EQ(ReadFileBytes(m_box / "dest" / copies.back() / "a.txt"), "edited at 02:40 summer time");
}

TEST_F(ProgramTest, DayScheduleAtNineRunsExactlyOnceAcrossTheHour) {
    RequireFaketime();
    WriteCourseA("page2_hi_che=1\npage2_hi_che_all_radi=1\npage2_hi_che_hi_com=9\n");
    const auto started = std::chrono::steady_clock::now();
    RunningProgram& program = Start(FakeTime{"2026-01-05 08:59:58"});
    // The run is over once it has recorded the source time.
    ASSERT_TRUE(WaitUntil([&] {
        return !CopyFolders(m_box / "dest").empty() &&
               m_box.ReadSettings().find("_sEc=") != std::string::npos;
    }));
    // A changed source: a second run would make a second copy folder, not skip as unchanged.
    TouchSource(1);
    // Let the program's clock pass 09:00:05 with time to spare (it runs at real speed).
    WaitUntil([&] { return std::chrono::steady_clock::now() - started > 10s; });
    ASSERT_TRUE(program.running());
    Stop(program);
    const std::vector<std::string> copies = CopyFolders(m_box / "dest");
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_TRUE(copies.front().starts_with("KobexA2026010509")) << copies.front();
    EXPECT_LT(SecondOfDay(copies.front()), 9 * 3600 + 60) << copies.front();
}

TEST_F(ProgramTest, OneMinuteIntervalRunsOnceEveryMinute) {
    RequireFaketime();
    WriteCourseA(
        "page2_jikan_che=1\npage2_jikan_che_com=1\npage2_jikan_che_hun_radi=1\npage2_jikan_che_jikan_radi=0\n"
        "yEar=2026\nmOn=01\ndAy=05\nhOu=10\nmIn=00\nsEc=00\n");
    // One program minute per real second.
    RunningProgram& program = Start(FakeTime{"2026-01-05 10:00:00", 60});
    for (int run = 1; run <= 5; ++run) {
        ASSERT_TRUE(WaitUntil([&] {
            return CopyFolders(m_box / "dest").size() == static_cast<std::size_t>(run);
        })) << "run "
            << run << " did not come";
        TouchSource(run);
    }
    Stop(program);
    const std::vector<std::string> copies = CopyFolders(m_box / "dest");
    ASSERT_GE(copies.size(), 5U);
    for (std::size_t i = 1; i < copies.size(); ++i) {
        const int gap = SecondOfDay(copies[i]) - SecondOfDay(copies[i - 1]);
        // Never twice in a minute; a late source change may skip a minute. The
        // program's clock runs 60 times faster than the machine's, so a tick that a
        // busy machine delays by 0.25 s shows as 15 s late.
        EXPECT_GE(gap, 45) << copies[i - 1] << " -> " << copies[i];
        const int offMinute = std::min(gap % 60, 60 - gap % 60);
        EXPECT_LE(offMinute, 15) << copies[i - 1] << " -> " << copies[i];
    }
    // The reference time moved with the runs.
    EXPECT_EQ(m_box.ReadSettings().find("mIn=00"), std::string::npos);
}

// How long the run that made `copyFolder` took by the program's clock, from the
// run log's line about it; -1 when there is none.
double RunSeconds(const std::string& log, const std::string& copyFolder) {
    const std::size_t at = log.find(copyFolder + "、");
    const std::string mark = "所要 ";
    const std::size_t took = at == std::string::npos ? at : log.find(mark, at);
    return took == std::string::npos ? -1.0 : std::stod(log.substr(took + mark.size()));
}

struct IntervalRunCase {
    const char* name;
    int speed;  // program seconds per real second
    int files;  // in the source, each linked to the copy before by every run
};

class IntervalRunTest : public ProgramTest, public ::testing::WithParamInterface<IntervalRunCase> {};

// The interval reference of course A as its six keys stand in the settings
// text, "YYYYMMDDhhmmss" as in a copy folder's name; empty when a key is missing.
std::string ReferenceStamp(const std::string& settings) {
    std::string stamp;
    for (const char* key : {"yEar", "mOn", "dAy", "hOu", "mIn", "sEc"}) {
        const std::string line = std::string("\n") + key + "=";
        const std::size_t at = settings.find(line);
        if (at == std::string::npos) {
            return {};
        }
        const std::size_t begin = at + line.size();
        stamp += settings.substr(begin, settings.find_first_of("\r\n", begin) - begin);
    }
    return stamp;
}

// Every minute, on a source of thousands of files: with the clock 60 times
// faster each run takes a few of the program's seconds, with it 600 times
// faster (and more files) longer than a minute; the day timer ticks every
// second meanwhile. The interval counts from the start of the run before (the
// tick that names its copy folder), not from its end, and never two runs start
// within a minute.
TEST_P(IntervalRunTest, RunsCountFromTheStartOfTheRunBefore) {
    RequireFaketime();
    fs::create_directories(m_box / "source/many");
    for (int i = 0; i < GetParam().files; ++i) {
        const std::string name = "source/many/f" + std::to_string(i) + ".txt";
        WriteFileBytes(m_box / name, name);
        ASSERT_TRUE(platform::SetLastWriteTime(m_box.Utf8(name), 1577836800).ok());  // 2020-01-01
    }
    // A change for every minute to come, each dated 55 s into its minute by the
    // program's clock: every run finds one, whenever the test gets to look.
    const testing::ScopedTimeZone zone("JST-9");
    const platform::TimeValue start = platform::FromLocal(2026, 1, 5, 10, 0, 0).value();
    for (int minute = 0; minute < 60; ++minute) {
        const std::string name = "source/new" + std::to_string(minute) + ".txt";
        WriteFileBytes(m_box / name, name);
        ASSERT_TRUE(
            platform::SetLastWriteTime(m_box.Utf8(name), start + platform::TimeValue{60} * minute + 55).ok());
    }
    WriteCourseA(
        "page2_jikan_che=1\npage2_jikan_che_com=1\npage2_jikan_che_hun_radi=1\npage2_jikan_che_jikan_radi=0\n"
        "yEar=2026\nmOn=01\ndAy=05\nhOu=10\nmIn=00\nsEc=00\n");
    RunningProgram& program = Start(FakeTime{"2026-01-05 10:00:00", GetParam().speed});
    constexpr std::size_t kRuns = 8;
    ASSERT_TRUE(WaitUntil([&] { return CompletedRuns(ReadFileBytes(m_box.logFile())) >= kRuns; }))
        << ReadFileBytes(m_box.logFile());
    // After each run the reference is the start of that run: the newest copy's
    // stamp (each run writes it just after its copy is done).
    std::string newest;
    std::string reference;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> copies = CopyFolders(m_box / "dest");
            newest = copies.back().substr(copies.back().size() - 14);
            reference = ReferenceStamp(m_box.ReadSettings());
            return reference == newest;
        },
        10s))
        << "the reference " << reference << ", the newest copy's start " << newest;
    Stop(program);

    const std::string log = ReadFileBytes(m_box.logFile());
    const std::vector<std::string> copies = CopyFolders(m_box / "dest");
    ASSERT_GE(copies.size(), kRuns);
    std::vector<int> gaps;
    std::string runs;
    int longerThanTheInterval = 0;
    for (std::size_t i = 1; i < copies.size(); ++i) {
        const double run = RunSeconds(log, copies[i - 1]);
        ASSERT_GE(run, 0.0) << copies[i - 1] << "\n" << log;
        const int gap = SecondOfDay(copies[i]) - SecondOfDay(copies[i - 1]);
        runs += copies[i - 1] + " took " + std::to_string(run) + " s, the next came " + std::to_string(gap) +
                " s after its start\n";
        // Never two within a minute, nor one before the run before has ended.
        // A tick that a busy machine delays shows late by the clock's speed.
        EXPECT_GE(gap, 45) << runs;
        EXPECT_GE(gap, run) << runs;
        gaps.push_back(gap);
        longerThanTheInterval += run > 60 ? 1 : 0;
    }
    std::sort(gaps.begin(), gaps.end());
    if (GetParam().speed == 60) {
        // Runs of a few seconds: one a minute (counted from the end of the run
        // before, one every two minutes).
        EXPECT_LE(gaps[gaps.size() / 2], 75) << runs;
    } else {
        EXPECT_GE(longerThanTheInterval, static_cast<int>(gaps.size()) / 2)
            << "the runs were meant to be longer than the interval\n"
            << runs;
    }
}

INSTANTIATE_TEST_SUITE_P(ShortAndLongRuns, IntervalRunTest,
                         ::testing::Values(IntervalRunCase{"RunsOfAFewSeconds", 60, 1000},
                                           IntervalRunCase{"RunsLongerThanTheInterval", 600, 4000}),
                         [](const ::testing::TestParamInfo<IntervalRunCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ProgramTest, CountLimitThreeKeepsThreeCopiesAfterFiveRuns) {
    RequireFaketime();
    WriteCourseA(
        "page2_jikan_che=1\npage2_jikan_che_com=1\npage2_jikan_che_hun_radi=1\n"
        "yEar=2026\nmOn=01\ndAy=05\nhOu=10\nmIn=00\nsEc=00\npage3_kaisu_che=1\npage3_kaisu_com=3\n");
    RunningProgram& program = Start(FakeTime{"2026-01-05 10:00:00", 60});
    std::set<std::string> seen;
    for (int run = 1; run <= 5; ++run) {
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : CopyFolders(m_box / "dest")) {
                seen.insert(name);
            }
            return seen.size() == static_cast<std::size_t>(run);
        })) << "run "
            << run << " did not come\n"
            << ReadFileBytes(m_box.logFile());
        if (run < 5) {
            TouchSource(run);
        }
    }
    // No sixth run can come (the source stays as it is); let the last one settle.
    WaitUntil([&] { return CopyFolders(m_box / "dest").size() <= 3; });
    Stop(program);
    const std::vector<std::string> kept = CopyFolders(m_box / "dest");
    const std::vector<std::string> newest(std::next(seen.begin(), 2), seen.end());
    EXPECT_EQ(kept, newest);
}

TEST_F(ProgramTest, SecondInstanceEndsAtOnceAndChangesNothing) {
    WriteCourseA("page2_kido_che=1\n");
    RunningProgram& first = Start();
    // Started, and the start-up run has written its log line.
    ASSERT_TRUE(WaitUntil([&] {
        return Started() && testing::ReadFileBytes(m_box.logFile()).find("KobexA") != std::string::npos;
    }));
    const std::string settingsBefore = m_box.ReadSettings();
    const std::string logBefore = ReadFileBytes(m_box.logFile());
    TouchSource(1);  // a second start-up run would copy now

    RunningProgram second(m_box, std::nullopt, m_box / "second-stderr.txt");
    const std::optional<int> status = second.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the second copy did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(ReadFileBytes(m_box / "second-stderr.txt"), "");  // silently
    EXPECT_EQ(m_box.ReadSettings(), settingsBefore);
    EXPECT_EQ(ReadFileBytes(m_box.logFile()), logBefore);
    EXPECT_EQ(CopyFolders(m_box / "dest").size(), 1U);
    EXPECT_TRUE(first.running());
    Stop(first);
}

TEST_F(ProgramTest, HandDamagedSettingsFileDoesNotStopTheProgram) {
    std::string damaged =
        "\xEF\xBB\xBF\x01\x02\xFF\xFEgarbage without brackets\n[KobexProf A\npage1_action=1\n";
    damaged += "[KobexProf C]\npage1_action=1\npage2_jikan_che=1\npage2_jikan_che_hun_radi=1\n";
    damaged += "page2_jikan_che_com=1\nyEar=abc\nmOn=13\n";  // a reference time that cannot be converted
    damaged += "[KobexProf B]\npage1_action=1\npage2_kido_che=1\npage1_radi_folder=1\npage1_edi_moto=" +
               m_box.Utf8("source") + "\npage1_edi_saki=" + m_box.Utf8("dest") + "/\n";
    damaged += std::string(200000, 'x');  // an endless line without its end
    m_box.WriteSettings(damaged);
    RunningProgram& program = Start();
    // Course B is still readable and backs up; the program stays up.
    ASSERT_TRUE(WaitUntil([&] { return Started() && CopyFolders(m_box / "dest").size() == 1; }));
    EXPECT_TRUE(CopyFolders(m_box / "dest").front().starts_with("KobexB"));
    WaitUntil([] { return false; }, 2s);
    ASSERT_TRUE(program.running());
    Stop(program);
}

TEST_F(ProgramTest, AQuitSignalDuringAStartupCopyStartsNoFurtherRun) {
    // A copies a few thousand files at start-up; B would back up right after it.
    fs::create_directories(m_box / "big");
    for (int i = 0; i < 4000; ++i) {
        WriteFileBytes(m_box / ("big/file" + std::to_string(i) + ".txt"), "contents");
    }
    fs::create_directories(m_box / "destB");
    const std::string startup = "page1_action=1\npage2_kido_che=1\npage1_radi_file=0\npage1_radi_folder=1\n";
    m_box.WriteSettings("[KobexProf A]\n" + startup + "page1_edi_moto=" + m_box.Utf8("big") +
                        "\npage1_edi_saki=" + m_box.Utf8("dest") + "/\n[KobexProf B]\n" + startup +
                        "page1_edi_moto=" + m_box.Utf8("source") + "\npage1_edi_saki=" + m_box.Utf8("destB") +
                        "/\n");
    RunningProgram& program = Start();
    const auto copying = [&] {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_box / "dest", ec)) {
            if (entry.path().filename().string().ends_with(".partial")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(copying)) << "A's copy did not begin";

    program.Signal(SIGTERM);
    const std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(fs::is_empty(m_box / "destB")) << "B's start-up run began after the quit signal";
    EXPECT_TRUE(LockIsFree(m_box.lockFile()));
}

class QuitSignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignalTest, EndsInOrderAndLeavesNoLockBehind) {
    WriteCourseA("");
    RunningProgram& program = Start();
    ASSERT_TRUE(WaitUntil([&] { return Started(); }));
    EXPECT_FALSE(LockIsFree(m_box.lockFile()));
    program.Signal(GetParam());
    const std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(LockIsFree(m_box.lockFile()));

    // A new start is the only copy again: it runs instead of ending at once.
    RunningProgram& again = Start();
    ASSERT_TRUE(WaitUntil([&] { return !LockIsFree(m_box.lockFile()); }));
    EXPECT_TRUE(again.running());
    Stop(again);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param == SIGTERM  ? "SIGTERM"
                                    : param.param == SIGINT ? "SIGINT"
                                                            : "SIGHUP";
                         });

}  // namespace
}  // namespace harukopier::e2e
