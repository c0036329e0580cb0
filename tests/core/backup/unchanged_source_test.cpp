// The unchanged test of scheduled runs and the source time that a run records:
// what counts as a change, what is left out, and what a refused run writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "backup/course_state.h"
#include "backup_fixture.h"
#include "child_process.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class UnchangedSourceTest : public BackupTest {
protected:
    UnchangedSourceTest() : start(clock.Now()) {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst");
        for (const char* file : {"src/a.txt", "src/b.txt", "src/sub/c.txt"}) {
            WriteFileBytes(dir / file, file);
            SetLastWrite(dir / file, start - 1000);
        }
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }

    // A run at the moment `at`: the program's clock and the tick time both.
    RunReport RunAt(platform::TimeValue at, int forceFlag = -1) {
        if (forceFlag >= 0) {
            SetForceFlag(forceFlag);
        }
        clock.Set(at);
        context.now = at;
        return Run();
    }
    // A scheduled run (force flag 1) at `at`.
    RunResult ScheduledAt(platform::TimeValue at) {
        SetForceFlag(1);
        return RunAt(at).result;
    }

    fs::path CopyOf(const RunReport& report) const { return platform::PathFromUtf8(report.copyFolder); }
    static std::string CopyFolderNameAt(platform::TimeValue at) {
        return "KobexA" + platform::FormatLocal(at, "%Y%m%d%H%M%S");
    }

    // The entries the course keeps to try again, one per line.
    std::string Unreadable() const {
        std::string list;
        for (const auto& path : ReadCourseState(CourseStateFile(SettingsFile(), 'A')).unreadable) {
            list += (list.empty() ? "" : "\n") + path;
        }
        return list;
    }

    const platform::TimeValue start;
};

// An edit made during a copy to a file copied early was hidden when a file
// copied later was newer still.
TEST_F(UnchangedSourceTest, AnEditDuringTheCopyIsBackedUpByTheNextScheduledRun) {
    FakeEventPump pump;
    context.pump = &pump;
    std::string edited;
    pump.OnEvent([&](int) {
        if (!edited.empty()) {
            return;
        }
        if (CopyFolders("dst").empty()) {
            return;  // still planning
        }
        const std::string copyFolder = CopyFolders("dst").front();
        const bool aCopied = fs::exists(dir / "dst" / copyFolder / "a.txt");
        const bool bCopied = fs::exists(dir / "dst" / copyFolder / "b.txt");
        if (aCopied == bCopied) {
            return;
        }
        // One file is copied, the other not yet: edit the first, then the second later still.
        edited = aCopied ? "a.txt" : "b.txt";
        const std::string later = aCopied ? "b.txt" : "a.txt";
        clock.Advance(5);
        WriteFileBytes(dir / "src" / edited, "edited");
        SetLastWrite(dir / "src" / edited, start + 5);
        WriteFileBytes(dir / "src" / later, "newer");
        SetLastWrite(dir / "src" / later, start + 6);
    });
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    ASSERT_FALSE(edited.empty());
    context.pump = nullptr;

    SetForceFlag(1);
    const RunReport next = RunAt(start + 60);
    ASSERT_EQ(next.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / edited), "edited");
    EXPECT_EQ(ScheduledAt(start + 120), RunResult::Unchanged);
    // No file failed: the course keeps no list of unreadable files.
    EXPECT_THAT(ReadFileBytes(SettingsFile()), Not(HasSubstr("unreadable")));
}

// The stored time has whole seconds: a write in the same second as the copy
// was hidden.
TEST_F(UnchangedSourceTest, AWriteInTheSecondOfTheCopyIsBackedUpByTheNextScheduledRun) {
    SetLastWrite(dir / "src/a.txt", start);
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    WriteFileBytes(dir / "src/a.txt", "appended");
    SetLastWrite(dir / "src/a.txt", start);
    SetForceFlag(1);
    const RunReport next = RunAt(start + 30);
    ASSERT_EQ(next.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "a.txt"), "appended");
    EXPECT_EQ(ScheduledAt(start + 60), RunResult::Unchanged);
}

TEST_F(UnchangedSourceTest, AnUntouchedSourceCostsAtMostOneExtraCopy) {
    struct Case {
        const char* name;
        platform::TimeValue newest;  // relative to the first run's moment
    };
    for (const Case& c : {Case{"everything older than the run", -1}, Case{"a file of the run's second", 0}}) {
        SCOPED_TRACE(c.name);
        SetLastWrite(dir / "src/b.txt", start + c.newest);
        SetForceFlag(0);
        ASSERT_EQ(RunAt(start).result, RunResult::Completed);
        int copies = 0;
        for (int tick = 1; tick <= 4; ++tick) {
            copies += ScheduledAt(start + 60 * static_cast<platform::TimeValue>(tick)) == RunResult::Completed
                          ? 1
                          : 0;
        }
        EXPECT_LE(copies, 1);
        EXPECT_EQ(ScheduledAt(start + 300), RunResult::Unchanged);
        fs::remove_all(dir / "dst");
        fs::create_directories(dir / "dst");
    }
}

TEST_F(UnchangedSourceTest, AFileDatedInTheFutureDoesNotCauseACopyOnEveryTick) {
    WriteFileBytes(dir / "src/future.txt", "future");
    SetLastWrite(dir / "src/future.txt", start + 3650);
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    int copies = 0;
    for (platform::TimeValue at = start + 600; at <= start + 7200; at += 600) {
        copies += ScheduledAt(at) == RunResult::Completed ? 1 : 0;
    }
    // At most once, when its time has come.
    EXPECT_LE(copies, 1);
    EXPECT_EQ(ScheduledAt(start + 7800), RunResult::Unchanged);
    // Written again now, it is a change like any other.
    WriteFileBytes(dir / "src/future.txt", "rewritten");
    SetLastWrite(dir / "src/future.txt", start + 7810);
    SetForceFlag(1);
    const RunReport next = RunAt(start + 7860);
    ASSERT_EQ(next.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "future.txt"), "rewritten");
}

TEST_F(UnchangedSourceTest, AClockSetBackBeforeTheRecordedTimeCountsAsAChange) {
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    EXPECT_EQ(ScheduledAt(start + 60), RunResult::Unchanged);
    // Edits dated by the clock set back lie before the recorded time.
    EXPECT_EQ(ScheduledAt(start - 5000), RunResult::Completed);
    EXPECT_EQ(ScheduledAt(start - 4940), RunResult::Unchanged);
}

// The force flag was written for runs that then refused to go ahead.
TEST_F(UnchangedSourceTest, ARefusedRunLeavesTheForceFlagAndTheSettingsFileAlone) {
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
        RunResult result;
    };
    const std::string source = dir.Utf8("src");
    WriteFileBytes(dir / "file", "not a folder");
    for (const Case& c :
         {Case{"empty destination", source, "", RunResult::DestinationInvalid},
          Case{"relative destination", source, "dst/", RunResult::DestinationInvalid},
          Case{"destination is a file", source, dir.Utf8("file"), RunResult::CopyFolderFailed},
          Case{"missing destination", source, DestinationValue("gone"), RunResult::CopyFolderFailed},
          Case{"missing source", dir.Utf8("gone"), DestinationValue("dst"), RunResult::SourceUnavailable}}) {
        SCOPED_TRACE(c.name);
        SetFolderCourse("KobexProf A", c.source, c.destination);
        SetForceFlag(0);
        const std::string before = ReadFileBytes(SettingsFile());
        EXPECT_EQ(RunAt(start + 60).result, c.result);
        EXPECT_EQ(ForceFlag(), 0);
        EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
    }
}

// The unchanged test froze the tray on large sources.
TEST_F(UnchangedSourceTest, TheWalkHandsOnEventsAndANestedRunOfTheCourseIsRefused) {
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    FakeEventPump pump;
    context.pump = &pump;
    RunResult nested = RunResult::Completed;
    pump.OnEvent([&](int call) {
        if (call == 1) {
            nested = Run().result;
        }
    });
    EXPECT_EQ(ScheduledAt(start + 60), RunResult::Unchanged);
    EXPECT_GE(pump.calls(), 4);  // a.txt, b.txt, sub, sub/c.txt
    EXPECT_EQ(nested, RunResult::AlreadyRunning);
}

// A source that holds the settings folder never looked unchanged: every run
// rewrites the settings file and the run log.
TEST_F(UnchangedSourceTest, TheProgramsOwnFilesInTheSourceAreCopiedButNoChange) {
    const fs::path config = dir / "src/.config/Harukopier";
    fs::create_directories(config);
    store = std::make_unique<settings::ProfileStore>(config / "Harukopier.INI");
    log = std::make_unique<RunLog>(config / "Harukopier.log");
    engine = std::make_unique<BackupEngine>(*store, *log, clock);
    SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    log->Line("started");
    const RunReport first = RunAt(start);
    ASSERT_EQ(first.result, RunResult::Completed);
    EXPECT_TRUE(fs::exists(CopyOf(first) / ".config/Harukopier/Harukopier.INI"));
    EXPECT_TRUE(fs::exists(CopyOf(first) / ".config/Harukopier/Harukopier.log"));

    // Every run rewrites the course's state file: its time is the run's own.
    ASSERT_TRUE(fs::exists(config / "Harukopier.A.state"));

#ifdef _WIN32
    const std::string hidden;
#else
    const std::string hidden = ".";
#endif
    const std::string temporary = hidden + "Harukopier.INI.tmp-1234-5678-0";
    const std::string stateTemporary = hidden + "Harukopier.B.state.tmp-1234-5678-1";
    WriteFileBytes(config / "Harukopier.log.1", "rolled over");
    WriteFileBytes(config / temporary, "left by a crash");
    WriteFileBytes(config / stateTemporary, "left by a crash");
    SetForceFlag(1);
    platform::TimeValue at = start + 60;
    for (const std::string& own :
         {std::string("Harukopier.INI"), std::string("Harukopier.log"), std::string("Harukopier.log.1"),
          temporary, std::string("Harukopier.A.state"), stateTemporary, std::string()}) {
        SCOPED_TRACE(own.empty() ? "the settings folder" : own);
        SetLastWrite(own.empty() ? config : config / own, at + 10);
        at += 60;
        clock.Set(at);
        context.now = at;
        EXPECT_EQ(Run().result, RunResult::Unchanged);
    }
    SetLastWrite(dir / "src/sub/c.txt", at + 10);
    EXPECT_EQ(ScheduledAt(at + 60), RunResult::Completed);
}

// Both source kinds chosen: the test looks at the list and at the folder.
TEST_F(UnchangedSourceTest, BothSourceKindsAreEachTested) {
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kSourceIsFiles, 1).ok());
    ASSERT_EQ(RunAt(start).result, RunResult::CompletedWithFailures);  // the folder as a listed file
    EXPECT_EQ(ScheduledAt(start + 60), RunResult::Unchanged);
    WriteFileBytes(dir / "src/sub/c.txt", "deep edit");
    SetLastWrite(dir / "src/sub/c.txt", start + 70);
    const RunReport report = RunAt(start + 120);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures);
    EXPECT_EQ(ReadFileBytes(CopyOf(report) / "sub/c.txt"), "deep edit");
}

// A file that could not be read was never tried again: making it readable
// changes no time stamp.
class UnreadableFileTest : public UnchangedSourceTest {
protected:
    UnreadableFileTest() { WriteFileBytes(dir / "src/locked.txt", "secret"); }
    ~UnreadableFileTest() override { Unlock(); }

    void Lock() {
#ifdef _WIN32
        // Held open by another program without read sharing.
        ASSERT_EQ(
            _wsopen_s(&m_held, (dir / "src/locked.txt").c_str(), _O_RDWR, _SH_DENYRW, _S_IREAD | _S_IWRITE),
            0);
#else
        fs::permissions(dir / "src/locked.txt", fs::perms::none);
#endif
    }
    void Unlock() {
#ifdef _WIN32
        if (m_held >= 0) {
            _close(m_held);
            m_held = -1;
        }
#else
        std::error_code ec;
        fs::permissions(dir / "src/locked.txt", fs::perms(0666), ec);
#endif
    }

    // A run at `at`, made by an ordinary user (root reads everything).
    RunReport UnprivilegedRunAt(platform::TimeValue at, int forceFlag = 1) {
        SetForceFlag(forceFlag);
        clock.Set(at);
        context.now = at;
#ifdef _WIN32
        return Run();
#else
        OpenToEveryone(dir.path());
        fs::permissions(dir / "src/locked.txt", m_locked ? fs::perms::none : fs::perms(0666));
        const int result = RunInChild({.unprivileged = true}, [&] {
            settings::ProfileStore childStore(SettingsFile());
            RunLog childLog(LogFile());
            BackupEngine childEngine(childStore, childLog, clock);
            return static_cast<int>(childEngine.RunBackup(context, CourseOf('A')).result);
        });
        RunReport report;
        report.result = static_cast<RunResult>(result);
        report.copyFolder = platform::JoinPath(dir.Utf8("dst"), CopyFolderNameAt(at));
        return report;
#endif
    }

    bool m_locked = false;
#ifdef _WIN32
    int m_held = -1;
#endif
};

TEST_F(UnreadableFileTest, IsBackedUpOnceReadableAndDoesNotCauseACopyOnEveryTick) {
    Lock();
    m_locked = true;
    const RunReport first = UnprivilegedRunAt(start, 0);
    ASSERT_EQ(first.result, RunResult::CompletedWithFailures);
    EXPECT_FALSE(fs::exists(CopyOf(first) / "locked.txt"));
    EXPECT_EQ(Unreadable(), dir.Utf8("src/locked.txt"));
    EXPECT_EQ(UnprivilegedRunAt(start + 60).result, RunResult::Unchanged);
    EXPECT_EQ(UnprivilegedRunAt(start + 120).result, RunResult::Unchanged);

    Unlock();
    m_locked = false;
    const RunReport fixed = UnprivilegedRunAt(start + 180);
    ASSERT_EQ(fixed.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(CopyOf(fixed) / "locked.txt"), "secret");
    EXPECT_EQ(Unreadable(), "");
    EXPECT_EQ(UnprivilegedRunAt(start + 240).result, RunResult::Unchanged);
}

TEST_F(UnreadableFileTest, AFileThatVanishedStopsCounting) {
    Lock();
    m_locked = true;
    ASSERT_EQ(UnprivilegedRunAt(start, 0).result, RunResult::CompletedWithFailures);
    Unlock();
    m_locked = false;
    fs::remove(dir / "src/locked.txt");
    clock.Set(start + 60);
    context.now = start + 60;
    SetForceFlag(1);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
}

}  // namespace
}  // namespace harukopier::backup::testing

namespace harukopier::backup::testing {
namespace {

// ---- what counts as a change: change times, the course's own source and destination ----

// Change times follow the machine's clock, which nobody sets: here the
// program's clock is the machine's (elsewhere it stands two days ahead).
class ChangeTimeTest : public UnchangedSourceTest {
protected:
    ChangeTimeTest() : now(MachineNow()) {
        for (const char* file : {"src/a.txt", "src/b.txt", "src/sub/c.txt"}) {
            SetLastWrite(dir / file, now - 1000);
        }
    }
    // A scheduled run `seconds` after the fixture was made.
    RunReport ScheduledAfter(platform::TimeValue seconds) { return RunAt(now + seconds, 1); }

    // Waits until the files made so far were last changed well before the
    // machine's clock (their change times cannot be set), and returns it: a
    // copy begun then may share them with a later one.
    static platform::TimeValue AfterTheFilesSettled() {
        const platform::TimeValue settled = MachineNow() + 3;
        while (MachineNow() < settled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return settled;
    }

    const platform::TimeValue now;
};

// A file replaced in place by an older version (an unzip, "cp -p", a restore,
// a file server whose clock runs behind): every last-write time stays before
// the recorded time, and so does its folder's. Its change time shows it.
TEST_F(ChangeTimeTest, AFileReplacedByAnOlderVersionIsBackedUp) {
    ASSERT_EQ(RunAt(now + 1, 0).result, RunResult::Completed);
    EXPECT_EQ(ScheduledAfter(60).result, RunResult::Unchanged);
    const platform::TimeValue folderTime = platform::InspectEntry(dir.Utf8("src/sub")).value().lastWrite;
    NextSecond();
    WriteFileBytes(dir / "src/sub/c.txt", "the older version");
    SetLastWrite(dir / "src/sub/c.txt", now - 86400);
    SetLastWrite(dir / "src/sub", folderTime);
    const RunReport next = ScheduledAfter(120);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "sub/c.txt"), "the older version");
    EXPECT_EQ(ScheduledAfter(180).result, RunResult::Unchanged);
}

// Contents written in place with the last-write time put back (encrypted
// containers, some sync tools): the change time starts the run, and the file
// is copied, not linked to the earlier copy's old contents.
TEST_F(ChangeTimeTest, AFileWrittenInPlaceWithItsTimePutBackIsCopiedNotShared) {
    const platform::TimeValue first = AfterTheFilesSettled();
    ASSERT_EQ(RunAt(first, 0).result, RunResult::Completed);
    EXPECT_EQ(RunAt(first + 60, 1).result, RunResult::Unchanged);
    WriteFileBytes(dir / "src/sub/c.txt", "SRC/SUB/C.TXT");  // the same size
    SetLastWrite(dir / "src/sub/c.txt", now - 1000);
    const RunReport next = RunAt(first + 120, 1);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "sub/c.txt"), "SRC/SUB/C.TXT");
    EXPECT_EQ(next.filesShared, 2);  // a.txt and b.txt
}

// A listed symbolic link pointed at another file changes only the link's own
// dates: the new target is backed up, and never taken for the old one.
TEST_F(ChangeTimeTest, AListedLinkPointedElsewhereIsBackedUp) {
    fs::create_directories(dir / "src/links");
    WriteFileBytes(dir / "src/one.txt", "one");
    WriteFileBytes(dir / "src/two.txt", "two");  // the same size and time as one.txt
    for (const char* file : {"src/one.txt", "src/two.txt", "src"}) {
        SetLastWrite(dir / file, now - 1000);
    }
    std::error_code ec;
    fs::create_symlink(dir / "src/one.txt", dir / "src/links/current.txt", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    // The first listed file's folder is watched; the link lies elsewhere.
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/links/current.txt")},
                  DestinationValue("dst"));
    const platform::TimeValue first = AfterTheFilesSettled();
    ASSERT_EQ(RunAt(first, 0).result, RunResult::Completed);
    EXPECT_EQ(RunAt(first + 60, 1).result, RunResult::Unchanged);
    fs::remove(dir / "src/links/current.txt");
    fs::create_symlink(dir / "src/two.txt", dir / "src/links/current.txt");
    const RunReport next = RunAt(first + 120, 1);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "current.txt"), "two");
    EXPECT_EQ(RunAt(first + 180, 1).result, RunResult::Unchanged);
}

#ifndef _WIN32
// Rights are part of what a copy keeps: a change of them alone is a change.
TEST_F(ChangeTimeTest, AChangeOfRightsAloneIsBackedUp) {
    ASSERT_EQ(RunAt(now + 1, 0).result, RunResult::Completed);
    EXPECT_EQ(ScheduledAfter(60).result, RunResult::Unchanged);
    NextSecond();
    fs::permissions(dir / "src/a.txt", fs::perms::owner_read);
    const RunReport next = ScheduledAfter(120);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(fs::status(CopyOf(next) / "a.txt").permissions(), fs::perms::owner_read);
    EXPECT_EQ(ScheduledAfter(180).result, RunResult::Unchanged);
}
#endif

// The recorded time belongs to the source and destination it was taken from:
// a course given another source (whose files are all older than that time) or
// another destination is backed up at its next scheduled run, whether it was
// changed in the dialog or by hand in the settings file.
TEST_F(UnchangedSourceTest, ACourseGivenAnotherSourceOrDestinationIsBackedUp) {
    fs::create_directories(dir / "other");
    WriteFileBytes(dir / "other/old.txt", "old but never backed up");
    SetLastWrite(dir / "other/old.txt", start - 5000);
    SetLastWrite(dir / "other", start - 5000);
    fs::create_directories(dir / "stick");
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    ASSERT_EQ(ScheduledAt(start + 60), RunResult::Unchanged);

    SetFolderCourse("KobexProf A", dir.Utf8("other"), DestinationValue("dst"));
    const RunReport moved = RunAt(start + 120);
    ASSERT_EQ(moved.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(moved) / "old.txt"), "old but never backed up");
    EXPECT_EQ(ScheduledAt(start + 180), RunResult::Unchanged);

    SetFolderCourse("KobexProf A", dir.Utf8("other"), DestinationValue("stick"));
    SetForceFlag(1);
    const RunReport newDrive = RunAt(start + 240);
    ASSERT_EQ(newDrive.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(dir / "stick" / CopyFolderNameAt(start + 240) / "old.txt"),
              "old but never backed up");
    EXPECT_EQ(ScheduledAt(start + 300), RunResult::Unchanged);
}

// A time recorded by an earlier version of the program names no source: the
// next scheduled run copies once, then the time belongs to what it copied.
TEST_F(UnchangedSourceTest, ATimeThatNamesNoSourceCostsOneCopy) {
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kSourceDigest, "").ok());
    EXPECT_EQ(ScheduledAt(start + 60), RunResult::Completed);
    EXPECT_EQ(ScheduledAt(start + 120), RunResult::Unchanged);
}

// A destination that holds no complete copy of the course (the copies were
// deleted, another drive is mounted there) is never taken for backed up.
TEST_F(UnchangedSourceTest, ADestinationWithoutACopyOfTheCourseIsNeverUnchanged) {
    const RunReport first = RunAt(start);
    ASSERT_EQ(first.result, RunResult::Completed);
    fs::remove_all(CopyOf(first));
    fs::create_directories(dir / "dst/KobexA20240101000000.partial");  // no complete copy
    const RunReport next = RunAt(start + 60, 1);
    ASSERT_EQ(next.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(next) / "sub/c.txt"), "src/sub/c.txt");
    EXPECT_EQ(ScheduledAt(start + 120), RunResult::Unchanged);
}

// Deleting the newest copy by hand (to make room) leaves the source as it is
// now in no copy, though older copies remain: the next scheduled run makes one.
TEST_F(UnchangedSourceTest, TheNewestCopyDeletedByHandIsMadeAgain) {
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    WriteFileBytes(dir / "src/a.txt", "edited");
    SetLastWrite(dir / "src/a.txt", start + 30);
    const RunReport second = RunAt(start + 60, 1);
    ASSERT_EQ(second.result, RunResult::Completed) << LogText();
    fs::remove_all(CopyOf(second));
    const RunReport third = RunAt(start + 120, 1);
    ASSERT_EQ(third.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(CopyOf(third) / "a.txt"), "edited");
    EXPECT_EQ(ScheduledAt(start + 180), RunResult::Unchanged);
}

// A file list is watched through the folder of its first file; a file written
// there that is not listed changes that folder: it may cost one copy, then none.
TEST_F(UnchangedSourceTest, AFileBesideTheListedFilesCostsAtMostOneCopy) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/sub/c.txt")}, DestinationValue("dst"));
    ASSERT_EQ(RunAt(start).result, RunResult::Completed);
    WriteFileBytes(dir / "src/unlisted.tmp", "not listed");
    SetLastWrite(dir / "src/unlisted.tmp", start + 30);
    SetLastWrite(dir / "src", start + 30);
    RunAt(start + 60, 1);
    EXPECT_EQ(ScheduledAt(start + 120), RunResult::Unchanged);
    EXPECT_EQ(ScheduledAt(start + 180), RunResult::Unchanged);
}

// A file last written within the time stamp's step of the moment the earlier
// copy began (or later) may have been rewritten after that copy read it with
// the same size and time: it is copied, never shared. Older files are shared.
TEST_F(UnchangedSourceTest, FilesWrittenAroundTheEarlierCopysStartAreCopiedNeverShared) {
    SetLastWrite(dir / "src/a.txt", start - 1);  // within two seconds of the first run
    SetLastWrite(dir / "src/b.txt", start + 3);  // during it (or dated ahead)
    const RunReport first = RunAt(start);
    ASSERT_EQ(first.result, RunResult::Completed);
    // Rewritten after the first run read it, same size, same time.
    const auto sameSize = [&](const char* file, const char* text) {
        const platform::TimeValue time = platform::InspectEntry(dir.Utf8(file)).value().lastWrite;
        WriteFileBytes(dir / file, text);
        SetLastWrite(dir / file, time);
    };
    sameSize("src/a.txt", "SRC/A.TXT");
    sameSize("src/b.txt", "SRC/B.TXT");
    const RunReport second = RunAt(start + 60, 0);
    ASSERT_EQ(second.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(CopyOf(second) / "a.txt"), "SRC/A.TXT");
    EXPECT_EQ(ReadFileBytes(CopyOf(second) / "b.txt"), "SRC/B.TXT");
    EXPECT_EQ(ReadFileBytes(CopyOf(first) / "a.txt"), "src/a.txt");
    // Written long before the first run: shared with it.
    EXPECT_EQ(platform::InspectFile(Utf8(CopyOf(second) / "sub/c.txt")).value().identity,
              platform::InspectFile(Utf8(CopyOf(first) / "sub/c.txt")).value().identity);
    EXPECT_NE(platform::InspectFile(Utf8(CopyOf(second) / "a.txt")).value().identity,
              platform::InspectFile(Utf8(CopyOf(first) / "a.txt")).value().identity);
}

}  // namespace
}  // namespace harukopier::backup::testing
