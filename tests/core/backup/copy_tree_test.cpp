// The tree copy on its own (planned, then carried out into a folder): what
// lands where, and events handed on per entry.

#include "backup/copy_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "backup/run_pacer.h"
#include "backup/run_plan.h"
#include "backup_fixture.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A test fills "src", calls Copy once and then checks "out" and the tally. The contents of "src"
// land directly in "out", without a folder named "src" between them.
class CopyTreeTest : public ::testing::Test {
protected:
    CopyTreeTest() {
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "out");
    }

    // Plans and then copies with the same pacer and tally, so event and failure counts cover both
    // phases together. "src" must exist, as its info is taken unchecked. The ASSERT inside leaves
    // only this helper, not the calling test, so a test goes on to its own checks even if "out"
    // could not be opened.
    void Copy(EventPump* pump = nullptr) {
        SourcePlan source;
        source.copyFolder = true;
        source.folder = dir.Utf8("src");
        source.folderInfo = platform::InspectFollowingLinks(source.folder).value();
        RunContext context;
        context.pump = pump;
        RunPacer pacer(context, 'A', tally);
        const RunPlan plan = PlanRun(source, dir.Utf8("elsewhere"), EarlierCopy{}, pacer, tally);
        const auto out = platform::OpenFolder::Open(dir.Utf8("out"));
        ASSERT_TRUE(out.ok());
        CopyPlanned(plan, out.value(), EarlierCopy{}, false, pacer, tally);
    }

    // The order of these three matters: the log's path comes from dir and the tally takes the log,
    // so each is built after what it needs and destroyed before it.
    TempDir dir;
    RunLog log{dir / "copy.log"};
    RunTally tally{log, "KobexProf A"};
};

TEST_F(CopyTreeTest, EmptySourceFolderCopiesNothing) {
    FakeEventPump pump;
    Copy(&pump);
    EXPECT_THAT(Snapshot(dir / "out"), IsEmpty());
    EXPECT_EQ(tally.filesCopied(), 0);
    EXPECT_EQ(tally.failures(), 0);
    EXPECT_EQ(pump.calls(), 2);  // the dots entries
}

TEST_F(CopyTreeTest, CopiesContentsWithEmptyFoldersAtEveryDepthAndHiddenFiles) {
    fs::create_directories(dir / "src/a/b/c/empty");
    fs::create_directories(dir / "src/empty-top");
    WriteFileBytes(dir / "src/top.txt", "top");
    WriteFileBytes(dir / "src/.hidden", "hidden");
    WriteFileBytes(dir / "src/a/b/mid.txt", "mid");
    // In Shift_JIS the second byte of each of these three characters is 0x5C, the backslash, so
    // code that treats the name as bytes in that encoding would split it like a path.
    WriteFileBytes(dir / "src/a/b/c/表ソ能.txt", "sjis");
    Copy();
    // Equal sizes catch an entry too many or too few, which the checks by name below would not
    // notice.
    EXPECT_EQ(Snapshot(dir / "out").size(), Snapshot(dir / "src").size());
    EXPECT_EQ(ReadFileBytes(dir / "out/top.txt"), "top");
    EXPECT_EQ(ReadFileBytes(dir / "out/.hidden"), "hidden");
    EXPECT_EQ(ReadFileBytes(dir / "out/a/b/mid.txt"), "mid");
    EXPECT_EQ(ReadFileBytes(dir / "out/a/b/c/表ソ能.txt"), "sjis");
    EXPECT_TRUE(fs::is_directory(dir / "out/a/b/c/empty"));
    EXPECT_TRUE(fs::is_directory(dir / "out/empty-top"));
    EXPECT_EQ(tally.filesCopied(), 4);
    EXPECT_EQ(tally.failures(), 0);
}

// In a fresh copy folder a name that is taken can only be another that differs
// only in case: nothing is replaced or merged, the entry is left out and the
// copy goes on.
TEST_F(CopyTreeTest, ATakenNameIsNeverReplacedAndTheCopyGoesOn) {
    WriteFileBytes(dir / "src/same.txt", "new");
    fs::create_directories(dir / "src/sub");
    WriteFileBytes(dir / "src/sub/inner.txt", "inner");
    WriteFileBytes(dir / "src/z.txt", "z");
    // Longer than the new content, so a replacement would show whether or not it cut the file to
    // length first.
    WriteFileBytes(dir / "out/same.txt", "old and longer");
    WriteFileBytes(dir / "out/sub", "a file where the folder should go");
    Copy();
    EXPECT_EQ(ReadFileBytes(dir / "out/same.txt"), "old and longer");
    EXPECT_EQ(ReadFileBytes(dir / "out/sub"), "a file where the folder should go");
    EXPECT_EQ(ReadFileBytes(dir / "out/z.txt"), "z");
    EXPECT_FALSE(tally.destinationFailed());
    // The two are same.txt and sub. inner.txt adds no third one, because nothing below a refused
    // folder is tried.
    EXPECT_EQ(tally.refused(), 2);
    EXPECT_EQ(tally.failures(), 2);
    EXPECT_THAT(ReadFileBytes(dir / "copy.log"), HasSubstr(dir.Utf8("out/same.txt")));
}

TEST_F(CopyTreeTest, HandsOnOneEventPerEntryWhenPlanningAndWhenCopying) {
    // src: . .. f1 f2 sub      sub: . .. f3 empty      empty: . ..
    WriteFileBytes(dir / "src/f1", "1");
    WriteFileBytes(dir / "src/f2", "2");
    fs::create_directories(dir / "src/sub/empty");
    WriteFileBytes(dir / "src/sub/f3", "3");
    FakeEventPump pump;
    Copy(&pump);
    // The plan lists every entry (the dots too), the copy makes every other one.
    EXPECT_EQ(pump.calls(), (5 + 4 + 2) + (3 + 2));
}

TEST_F(CopyTreeTest, EachSubtreeIsDoneBeforeTheNextOneStarts) {
    for (const char* sub : {"x", "y", "z"}) {
        fs::create_directories(dir / "src" / sub / "inner");
        WriteFileBytes(dir / "src" / sub / "inner/file.txt", sub);
    }
    FakeEventPump pump;
    int mostHalfDone = 0;
    // Looks at "out" at each event and counts the subtrees whose folder exists while their file
    // does not. During planning "out" is still empty, so the count stays 0 until copying starts.
    pump.OnEvent([&](int) {
        int halfDone = 0;
        for (const char* sub : {"x", "y", "z"}) {
            halfDone +=
                fs::exists(dir / "out" / sub) && !fs::exists(dir / "out" / sub / "inner/file.txt") ? 1 : 0;
        }
        mostHalfDone = std::max(mostHalfDone, halfDone);
    });
    Copy(&pump);
    // Planning: 5 entries in src, then 3 in each subfolder and 3 in each inner, so 23. Copying:
    // the 3 subfolders, then inner and its file for each, so 9. Together 32.
    EXPECT_EQ(pump.calls(), (5 + 3 * (3 + 3)) + (3 + 3 * 2));
    EXPECT_EQ(tally.filesCopied(), 3);
    // Exactly 1 is needed: 2 or 3 would mean that folders were made level by level, and 0 that the
    // callback never saw a subtree in progress.
    EXPECT_EQ(mostHalfDone, 1);
}

// A subfolder that cannot be created for a reason of the whole destination (an
// I/O error here) stops the copy: it cannot be complete.
TEST_F(CopyTreeTest, AFolderWhoseTargetCannotBeCreatedStopsTheCopy) {
    fs::create_directories(dir / "src/blocked");
    WriteFileBytes(dir / "src/blocked/inside.txt", "x");
    FaultTable faults({{platform::FileStep::CreateFolder, "blocked", os_code::kIoError}});
    {
        // The inner scope ends the injection before the checks below touch the disk.
        const platform::ScopedFaultInjector injected(faults);
        Copy();
    }
    // One failure, for the folder alone: inside.txt is neither tried nor counted once the copy has
    // stopped.
    EXPECT_EQ(tally.failures(), 1);
    EXPECT_TRUE(tally.destinationFailed());
    EXPECT_FALSE(fs::exists(dir / "out/blocked"));
    EXPECT_THAT(ReadFileBytes(dir / "copy.log"),
                HasSubstr("KobexProf A: フォルダーの作成に失敗しました: " + dir.Utf8("out/blocked")));
}

// An entry is dated by the later of its last write and its last change, which
// no one can set back: the newest such date of the source is kept.
TEST_F(CopyTreeTest, KeepsTheNewestDateOfEverythingCopied) {
    fs::create_directories(dir / "src/sub");
    WriteFileBytes(dir / "src/a", "a");
    WriteFileBytes(dir / "src/sub/b", "b");
    // Dates are set only after all entries exist, since creating b inside sub would renew the
    // folder's last write.
    SetLastWrite(dir / "src/a", 1600000000);
    SetLastWrite(dir / "src/sub/b", 1600000500);
    SetLastWrite(dir / "src/sub", 1600000100);
    platform::TimeValue newest = 0;
    // The expected value is worked out from the source itself, folders included, and "src" too,
    // because the root's own date counts like any other.
    for (const char* entry : {"src", "src/a", "src/sub", "src/sub/b"}) {
        const auto info = platform::InspectEntry(dir.Utf8(entry));
        newest = std::max({newest, info.value().lastWrite, info.value().lastChange});
    }
    Copy();
    ASSERT_TRUE(tally.newest().has_value());
    EXPECT_EQ(*tally.newest(), newest);
    // The dates set by hand reach 1600000500 at most, so a greater result shows that a date which
    // was not set back has counted.
    EXPECT_GT(*tally.newest(), 1600000500);
}

TEST_F(CopyTreeTest, LinksAreRecreatedNeverFollowed) {
    fs::create_directories(dir / "outside");
    WriteFileBytes(dir / "outside/secret.txt", "outside");
    WriteFileBytes(dir / "src/real.txt", "real");
    std::error_code ec;
    fs::create_directory_symlink(dir / "outside", dir / "src/folderlink", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    fs::create_symlink("real.txt", dir / "src/filelink");
    // "loop" leads to src itself and "up" to the folder holding it, so following either would come
    // back to src without end.
    fs::create_directory_symlink(".", dir / "src/loop");
    fs::create_directory_symlink("..", dir / "src/up");
    FakeEventPump pump;
    Copy(&pump);
    EXPECT_EQ(tally.failures(), 0);
    // real.txt and the four links: a recreated link counts as a copied file.
    EXPECT_EQ(tally.filesCopied(), 5);
    // Planning lists the two dots and five entries, copying handles the five, so 12; a followed
    // link would add the listing of its target.
    EXPECT_EQ(pump.calls(), 7 + 5);  // nothing behind a link was listed
    for (const char* link : {"folderlink", "filelink", "loop", "up"}) {
        // symlink_status looks at the link itself; plain status would follow it and report the
        // target's type.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "out" / link))) << link;
        // Compares the stored target text, so a relative ".." has to stay ".." and not become an
        // absolute path.
        EXPECT_EQ(fs::read_symlink(dir / "out" / link), fs::read_symlink(dir / "src" / link));
    }
}

#ifndef _WIN32
// A named pipe or a socket is no file to back up: left out, counted, no failure.
TEST_F(CopyTreeTest, APipeAndASocketAreLeftOutWithoutAFailure) {
    ASSERT_EQ(::mkfifo((dir / "src/pipe").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Utf8("src/socket");
    // sun_path is a short fixed array. Strictly less leaves room for the closing zero, which the
    // zero-initialised address already holds.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket's entry in src, and closing the descriptor afterwards
    // does not remove it.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(listening);
    WriteFileBytes(dir / "src/after.txt", "after");
    Copy();
    EXPECT_EQ(tally.failures(), 0);
    EXPECT_EQ(tally.notFiles(), 2);
    EXPECT_EQ(tally.filesCopied(), 1);
    EXPECT_FALSE(fs::exists(dir / "out/pipe"));
    EXPECT_FALSE(fs::exists(dir / "out/socket"));
    EXPECT_EQ(ReadFileBytes(dir / "out/after.txt"), "after");
}
#endif

TEST_F(CopyTreeTest, DeepTreesBeyond260CharactersAreCopiedWhole) {
    fs::path deep = dir / "src";
    // Eight names of 40 characters with their separators make 328 characters below src, so the
    // path passes 300 wherever the temporary folder lies, while each single name stays short
    // enough for the file system.
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    fs::create_directories(deep / "empty");
    WriteFileBytes(deep / "far.txt", "far");
    ASSERT_GT(Utf8(deep / "far.txt").size(), 300U);
    Copy();
    EXPECT_EQ(tally.failures(), 0);
    // Takes the part of the path below src, the eight nested names, and looks for the same levels
    // under "out".
    const fs::path copied = dir / "out" / fs::relative(deep, dir / "src");
    EXPECT_EQ(ReadFileBytes(copied / "far.txt"), "far");
    EXPECT_TRUE(fs::is_directory(copied / "empty"));
}

}  // namespace
}  // namespace harukopier::backup::testing
