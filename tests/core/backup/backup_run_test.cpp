// One backup run of one course, through the real settings file and real folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backup_run.h"
#include "backup_fixture.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixed base for the last-write times that tests set, far behind the machine's clock. Setting it
// does not make an entry old for a run, because the change date stays at the real moment of the
// call.
constexpr platform::TimeValue kOld = 1700000000;  // 2023-11-15 07:13:20 JST

// Cases share section "KobexProf A" and one destination, and differ in the force flag, the
// recorded time and context.now. With a recorded time present, flag 0 makes a run copy regardless
// of dates, while flag 1 leaves the decision to the comparison of dates.
class RunBackupTest : public BackupTest {
protected:
    // src/a.txt, src/sub/b.txt, src/sub/deep/c.txt, src/empty/ with fixed times;
    // the newest entry is src/sub/deep/c.txt.
    void MakeSourceTree() {
        fs::create_directories(dir / "src/sub/deep");
        fs::create_directories(dir / "src/empty");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "a");
        WriteFileBytes(dir / "src/sub/b.txt", "b");
        WriteFileBytes(dir / "src/sub/deep/c.txt", "c");
        SetLastWrite(dir / "src/a.txt", kOld);
        SetLastWrite(dir / "src/sub/b.txt", kOld + 10);
        SetLastWrite(dir / "src/sub/deep/c.txt", kOld + 500);
        // The folders come after the files because creating an entry in a folder moves that
        // folder's own last-write time; dated earlier, they would be overwritten by the file
        // writes above.
        for (const char* folder : {"src/sub/deep", "src/sub", "src/empty", "src"}) {
            SetLastWrite(dir / folder, kOld + 20);
        }
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }

    // Names carry a fixed-width time stamp, so the sorted first name is the earliest copy. At
    // least one copy folder of letter A must exist, since front() on an empty vector is undefined.
    fs::path FirstCopy() { return dir / "dst" / CopyFolders("dst").front(); }

    // The fallback "<absent>" keeps a missing key apart from an empty value and from any real date
    // text.
    std::string RecordedText(std::string_view key) const {
        return store->GetString("KobexProf A", key, "<absent>");
    }
};

// The folder name is the course letter followed by local date and time: 20240305070809 is
// 2024-03-05 07:08:09. A first run completes even with the flag at 1, as there is no recorded time
// to compare with.
TEST_F(RunBackupTest, FirstRunCopiesTheTreeIntoATimeStampedCopyFolder) {
    MakeSourceTree();
    SetForceFlag(1);
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(report.filesCopied, 3);
    EXPECT_EQ(report.failures, 0);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
    EXPECT_EQ(report.copyFolder, platform::JoinPath(dir.Utf8("dst"), "KobexA20240305070809"));
    const fs::path copy = FirstCopy();
    EXPECT_EQ(ReadFileBytes(copy / "a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(copy / "sub/b.txt"), "b");
    EXPECT_EQ(ReadFileBytes(copy / "sub/deep/c.txt"), "c");
    EXPECT_TRUE(fs::is_directory(copy / "empty"));
    // The contents of the source folder land directly in the copy folder, without a "src" level
    // between them.
    EXPECT_FALSE(fs::exists(copy / "src"));
    // Slot 0 belongs to letter A. A finished run leaves the lower-case letter there, which does
    // not block the next run.
    EXPECT_EQ(context.runMarkers[0], "a");
    // The match ends just before the elapsed time, which differs from run to run.
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: 完了、コピーフォルダー " + report.copyFolder +
                                     "、コピーしたファイル 3 件、失敗 0 件、所要 "));
}

// An entry is dated by the later of its last write and its last change (which
// nobody can set back); the run records one second after the newest date of
// the whole source, as local texts. Everything of the source is older than the
// moment the run began to read it.
TEST_F(RunBackupTest, RecordsOneSecondAfterTheNewestDateOfTheWholeSourceAsLocalTexts) {
    MakeSourceTree();
    // The newest date comes from the change dates, which are the moments the tree was built, and
    // not from the kOld + 500 given to c.txt.
    const platform::TimeValue newest = NewestDate({dir / "src"});
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(RecordedMoment(), newest + 1);
    // Every part is formatted from newest + 1, not from newest with one added to the seconds:
    // 23:59:59 on 31 December has to be recorded with the next year, month "01" and second "00".
    // Comparing texts also checks the leading zeros.
    const std::string year = platform::FormatLocal(newest + 1, "%Y");
    EXPECT_EQ(RecordedText("_yEar"), year);
    EXPECT_EQ(RecordedText("_mOn"), platform::FormatLocal(newest + 1, "%m"));
    EXPECT_EQ(RecordedText("_sEc"), platform::FormatLocal(newest + 1, "%S"));
}

TEST_F(RunBackupTest, FirstRunNeitherReadsNorWritesTheForceFlag) {
    MakeSourceTree();
    SetForceFlag(0);
    ASSERT_EQ(Run().result, RunResult::Completed);
    // A forced run over a recorded time would have turned this 0 into 1; the first run leaves it.
    EXPECT_EQ(ForceFlag(), 0);
}

TEST_F(RunBackupTest, ScheduledRunOfAnUnchangedSourceDoesNothing) {
    MakeSourceTree();
    ASSERT_EQ(Run().result, RunResult::Completed);
    SetForceFlag(1);
    // Both texts are read after SetForceFlag, which itself writes the settings file; read earlier,
    // the comparison below would fail for the test's own change.
    const std::string settingsBefore = ReadFileBytes(SettingsFile());
    const std::string logBefore = LogText();
    context.now = Tick(8, 0, 0);
    // After the first run the slot holds "a", the same text a second run would leave behind. The
    // foreign value "x" makes it visible if an unchanged run touches the marker.
    context.runMarkers[0] = "x";
    EXPECT_EQ(Run().result, RunResult::Unchanged);
    EXPECT_EQ(CopyFolders("dst").size(), 1U);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), settingsBefore);
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_EQ(context.runMarkers[0], "x");
}

TEST_F(RunBackupTest, ForcedRunCopiesAnUnchangedSourceAndSetsTheFlag) {
    MakeSourceTree();
    ASSERT_EQ(Run().result, RunResult::Completed);
    SetForceFlag(0);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809", "KobexA20240305080000"));
    // The forced run puts the flag back to 1, so forcing lasts for one run and the next one
    // compares dates again.
    EXPECT_EQ(ForceFlag(), 1);
}

// Mended: the unchanged test used to look only at the watched folder's own time,
// so new contents of an existing file were never backed up by a scheduled run.
struct EditCase {
    const char* name;
    bool fileList;
    // Relative to the test's folder, so it includes "src".
    const char* edited;
    const char* inCopy;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one RunBackupTest already has.
class EditedSourceTest : public RunBackupTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditedSourceTest, ScheduledRunSeesContentsWrittenIntoAnExistingFile) {
    const EditCase& c = GetParam();
    MakeSourceTree();
    // Replaces the folder course that MakeSourceTree stored in the same section, so the
    // listed-file case runs on the same tree.
    if (c.fileList) {
        SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/sub/b.txt")},
                      DestinationValue("dst"));
    }
    ASSERT_EQ(Run().result, RunResult::Completed);
    SetForceFlag(1);
    const auto folderTime = platform::InspectEntry(dir.Utf8("src")).value().lastWrite;
    // The record is one second past the newest date: newest 100 gives 101. An edit still made in
    // second 100 would leave the newest date at 100 and pass for unchanged.
    NextSecond();
    WriteFileBytes(dir / c.edited, "edited");
    // This last write lies far before the recorded time, so the change date alone has to reveal
    // the edit.
    SetLastWrite(dir / c.edited, kOld + 9000);
    // Guards the premise: the edit left the watched folder's own time as it was, so a run that
    // looked there alone would miss it.
    ASSERT_EQ(platform::InspectEntry(dir.Utf8("src")).value().lastWrite, folderTime);
    context.now = Tick(7, 30, 0);
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / c.inCopy), "edited");
    // With the edit now copied, a scheduled run must find nothing new. This shows that the
    // previous run also renewed the recorded time.
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sources, EditedSourceTest,
                         ::testing::Values(EditCase{"DeepFileOfAFolder", false, "src/sub/deep/c.txt",
                                                    "sub/deep/c.txt"},
                                           EditCase{"TopFileOfAFolder", false, "src/a.txt", "a.txt"},
                                           EditCase{"ListedFile", true, "src/sub/b.txt", "b.txt"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RunBackupTest, FileListLandsFlatAndWatchesTheFirstFilesFolder) {
    MakeSourceTree();
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/sub/deep/c.txt")},
                  DestinationValue("dst"));
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(report.filesCopied, 2);
    const fs::path copy = FirstCopy();
    EXPECT_EQ(ReadFileBytes(copy / "a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(copy / "c.txt"), "c");
    // The sub/deep part of the second path is dropped. Listed files that share a file name would
    // therefore meet at one place in the copy.
    EXPECT_FALSE(fs::exists(copy / "sub"));
    // The listed files and the folder of the first one count, nothing else.
    EXPECT_EQ(RecordedMoment(), NewestDate({dir / "src/a.txt", dir / "src/sub/deep/c.txt"}) + 1);
}

// A value without the list separator counts as a list of one path.
TEST_F(RunBackupTest, OneListedPathWithoutSeparatorIsCopied) {
    MakeSourceTree();
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt")}, DestinationValue("dst"));
    EXPECT_EQ(Run().filesCopied, 1);
    EXPECT_EQ(ReadFileBytes(FirstCopy() / "a.txt"), "a");
}

TEST_F(RunBackupTest, RunMarkerRefusesASecondRunAndIsReleasedInLowerCase) {
    MakeSourceTree();
    // The full section name in the slot is what a run in progress looks like to a second one.
    context.runMarkers[0] = "KobexProf A";
    EXPECT_EQ(Run().result, RunResult::AlreadyRunning);
    EXPECT_THAT(CopyFolders("dst"), IsEmpty());
    EXPECT_FALSE(HasRecordedTime());
    // The refused run leaves the marker alone, because it belongs to the run still in progress.
    EXPECT_EQ(context.runMarkers[0], "KobexProf A");
    EXPECT_THAT(LogText(),
                HasSubstr("KobexProf A: このコースのバックアップが実行中のため、重ねては実行しません"));

    context.runMarkers[0] = "A";  // anything but the section name lets the run go ahead
    EXPECT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(context.runMarkers[0], "a");
}

TEST_F(RunBackupTest, EachCourseUsesItsOwnMarkerAndLetter) {
    MakeSourceTree();
    SetFolderCourse("KobexProf G", dir.Utf8("src"), DestinationValue("dst"));
    EXPECT_EQ(Run(CourseOf('G')).result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst", 'G'), ElementsAre("KobexG20240305070809"));
    // Slots follow the letters from A, so G is slot 6; slot 0 stays empty although course A is
    // configured too.
    EXPECT_EQ(context.runMarkers[6], "g");
    EXPECT_EQ(context.runMarkers[0], "");
}

TEST_F(RunBackupTest, ACourseOutsideTheTableRunsWithoutAMarker) {
    MakeSourceTree();
    SetFolderCourse("kobexprof a", dir.Utf8("src"), DestinationValue("dst"));
    // Same profile in lower case: the settings lookup ignores case, but the marker lookup does
    // not, and the letter goes into the folder name as it stands, giving "Kobexa".
    const settings::Course outside{'a', 0, "kobexprof a", ""};
    // Key names match without case, section names too: the same profile is read.
    EXPECT_EQ(Run(outside).result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst", 'a'), ElementsAre("Kobexa20240305070809"));
    for (const auto& marker : context.runMarkers) {
        EXPECT_EQ(marker, "");
    }
}

TEST_F(RunBackupTest, RecordedTimeThatCannotBeConvertedStopsTheRunBeforeAnything) {
    MakeSourceTree();
    ASSERT_TRUE(store->SetString("KobexProf A", "_yEar", "5000").ok());
    // Starting from 0 shows an early stop: a run that got as far as copying would have set the
    // flag to 1.
    SetForceFlag(0);
    EXPECT_EQ(Run().result, RunResult::RecordedTimeInvalid);
    EXPECT_THAT(CopyFolders("dst"), IsEmpty());
    EXPECT_EQ(ForceFlag(), 0);
    // Still empty rather than "a", so the recorded time is checked before the marker is taken.
    EXPECT_EQ(context.runMarkers[0], "");
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: 記録されたバックアップ元の時刻を日時に変換できません"));
}

// A copy folder's name is local time, which repeats (a clock set back, the
// autumn hour, two runs in one second): a run never writes into a finished
// copy (whose files later copies share), it takes the next free second's name.
TEST_F(RunBackupTest, ARunWhoseNameIsTakenTakesTheNextFreeSecond) {
    MakeSourceTree();
    ASSERT_EQ(Run().result, RunResult::Completed);
    const TreeState first = Snapshot(FirstCopy());
    WriteFileBytes(dir / "src/a.txt", "second");
    WriteFileBytes(dir / "src/new.txt", "new");
    // The run's clock still says 07:08:09, which the first copy holds. Occupying :10 as well, even
    // with an empty folder, forces the run on to :11.
    fs::create_directories(dir / "dst/KobexA20240305070810");
    // Forced, because the edits above may fall in the same second as the first run and then would
    // not count as a change.
    SetForceFlag(0);
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"),
                ElementsAre("KobexA20240305070809", "KobexA20240305070810", "KobexA20240305070811"));
    // Comparing the whole state of the first copy would also reveal a write that reached it
    // through a file shared between copies.
    EXPECT_EQ(Snapshot(FirstCopy()), first);
    EXPECT_TRUE(fs::is_empty(dir / "dst/KobexA20240305070810"));
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305070811/a.txt"), "second");
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305070811/new.txt"), "new");
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305070811/sub/b.txt"), "b");
}

TEST_F(RunBackupTest, SourcesThatHoldNothingToCopyCreateAndRemoveNothing) {
    struct Case {
        const char* name;
        int files;
        int folder;
        std::string source;
    };
    // An older copy together with the count limit of 1 below is the bait: a run that cleaned up
    // before finding its source empty would remove it.
    fs::create_directories(dir / "dst/KobexA20200101000000");
    fs::create_directories(dir / "emptysrc");
    for (const Case& c : {Case{"empty source value", 0, 1, ""}, Case{"empty file list", 1, 0, ""},
                          Case{"neither kind chosen", 0, 0, dir.Utf8("emptysrc")},
                          Case{"empty source folder", 0, 1, dir.Utf8("emptysrc")},
                          Case{"missing source folder", 0, 1, dir.Utf8("nothing")},
                          Case{"relative source folder", 0, 1, "emptysrc"}}) {
        SCOPED_TRACE(c.name);
        // Each case rewrites all the source keys, so nothing carries over from the case before.
        ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kSourceIsFiles, c.files).ok());
        ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kSourceIsFolder, c.folder).ok());
        ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kSource, c.source).ok());
        ASSERT_TRUE(
            store->SetString("KobexProf A", settings::key::kDestination, DestinationValue("dst")).ok());
        SetCountLimit("KobexProf A", 1);
        EXPECT_EQ(Run().result, RunResult::SourceUnavailable);
        EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20200101000000"));
        EXPECT_FALSE(HasRecordedTime());
        // Unlike an unreadable recorded time, a missing source is noticed after the marker was
        // taken, and the marker is released on this path too.
        EXPECT_EQ(context.runMarkers[0], "a");
    }
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: バックアップ元のフォルダー \"" + dir.Utf8("nothing") +
                                     "\" が見つかりません。バックアップしませんでした"));
}

// Mended: a listed file that is a link was backed up as a link (dangling in
// the copy), and edits of the file it leads to were never seen.
TEST_F(RunBackupTest, AListedLinkIsBackedUpByTheContentsOfItsFile) {
    MakeSourceTree();
    std::error_code ec;
    fs::create_symlink(dir / "src/sub/b.txt", dir / "src/link.txt", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    fs::create_directories(dir / "tree");
    // The target is relative to the link's own folder. Recreated in a copy under dst, the same
    // text leads to dst/src/a.txt, which does not exist.
    fs::create_symlink("../src/a.txt", dir / "tree/inner-link.txt");
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/link.txt")}, DestinationValue("dst"));
    RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    const fs::path copied = platform::PathFromUtf8(report.copyFolder) / "link.txt";
    // symlink_status looks at the entry itself; status would follow a link and report on the file
    // behind it.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(copied)));
    EXPECT_EQ(ReadFileBytes(copied), "b");

    // An edit of the file behind the link is a change of the source.
    WriteFileBytes(dir / "src/sub/b.txt", "edited");
    // A last write later than everything so far makes the edit count without waiting for the next
    // second.
    SetLastWrite(dir / "src/sub/b.txt", Later());
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / "link.txt"), "edited");

    // Inside a folder tree a link is still recreated, never followed.
    SetFolderCourse("KobexProf A", dir.Utf8("tree"), DestinationValue("dst"));
    context.now = Tick(9, 0, 0);
    // The record in this section now lies after the date from Later(), so the older tree would
    // look unchanged; the flag makes the run copy it anyway.
    SetForceFlag(0);
    report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_TRUE(
        fs::is_symlink(fs::symlink_status(platform::PathFromUtf8(report.copyFolder) / "inner-link.txt")));
}

// Mended: with both source keys at 1 (a hand-edited file) the run read the
// folder's details that were never found. Each kind is copied when its own key
// asks for it; a kind that finds nothing is a failure of the run.
TEST_F(RunBackupTest, EveryCombinationOfTheSourceKeys) {
    struct Case {
        const char* name;
        // A kind is switched on by exactly 1; the last case has 2 here and behaves as a plain
        // folder course.
        int files;
        int folder;
        const char* value;  // "list", "folder" or "one file"
        RunResult result;
        // Files expected in the copy; their number is also the expected filesCopied, so an extra
        // file is noticed as well.
        std::vector<std::string> inCopy;
    };
    // With both keys at 1, one value is read both ways. A list is no folder, so the folder part
    // fails; a folder is no listed file, so the list part fails. The other part still copies,
    // which gives CompletedWithFailures.
    const std::vector<Case> cases = {
        {"list only", 1, 0, "list", RunResult::Completed, {"a.txt", "c.txt"}},
        {"folder only", 0, 1, "folder", RunResult::Completed, {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
        {"both, a list", 1, 1, "list", RunResult::CompletedWithFailures, {"a.txt", "c.txt"}},
        {"both, a folder",
         1,
         1,
         "folder",
         RunResult::CompletedWithFailures,
         {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
        {"both, one file", 1, 1, "one file", RunResult::CompletedWithFailures, {"a.txt"}},
        {"neither", 0, 0, "folder", RunResult::SourceUnavailable, {}},
        {"only 1 counts", 2, 1, "folder", RunResult::Completed, {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
    };
    MakeSourceTree();
    int minute = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value = std::string(c.value) == "list"
                                      ? dir.Utf8("src/a.txt") + std::string(settings::kListSeparator) +
                                            dir.Utf8("src/sub/deep/c.txt")
                                  : std::string(c.value) == "one file" ? dir.Utf8("src/a.txt")
                                                                       : dir.Utf8("src");
        ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kSourceIsFiles, c.files).ok());
        ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kSourceIsFolder, c.folder).ok());
        ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kSource, value).ok());
        // The cases share one recorded time and an unchanged tree, and a completed forced run
        // resets the flag to 1. Without this line the second case would end as Unchanged.
        SetForceFlag(0);
        // Each case gets its own minute, 10:01 for the first and 10:07 for the seventh, so no two
        // runs compete for a folder name.
        context.now = Tick(10, ++minute, 0);
        const RunReport report = Run();
        EXPECT_EQ(report.result, c.result) << LogText();
        EXPECT_EQ(report.filesCopied, static_cast<int>(c.inCopy.size()));
        for (const auto& file : c.inCopy) {
            EXPECT_TRUE(fs::is_regular_file(platform::PathFromUtf8(report.copyFolder) / file)) << file;
        }
    }
}

}  // namespace
}  // namespace harukopier::backup::testing
