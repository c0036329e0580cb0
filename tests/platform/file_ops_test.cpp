// File operations of the copy engine on the real file system.

#include "platform/file_ops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fakes/test_support.h"
#include "platform/file_faults.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/copy_progress.h"
#include "platform/win32/unique_handle.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::IsSupersetOf;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Far enough back that a file stamped at the moment of copying cannot match it, so equality proves
// the time was carried over.
constexpr TimeValue kOldTime = 1087542000;  // 2004-06-18 07:00:00 UTC

// The assertion leaves only this helper when it fails: the failure is recorded, but the calling
// test runs on.
void SetLastWrite(const fs::path& path, TimeValue seconds) {
    ASSERT_TRUE(SetLastWriteTime(Utf8FromPath(path), seconds).ok());
}

std::string Utf8(const fs::path& path) {
    return Utf8FromPath(path);
}

// Looks at the owner's write bit alone; the bits of group and others do not change the answer.
bool IsReadOnly(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Symbolic links need a right that Windows (and Wine) may not give; elsewhere they must work.
bool MakeSymlink(const fs::path& target, const fs::path& link, bool folder = false) {
    std::error_code ec;
    // Windows keeps two kinds of symbolic link, for files and for folders, so the caller has to
    // say which the target is.
    if (folder) {
        fs::create_directory_symlink(target, link, ec);
    } else {
        fs::create_symlink(target, link, ec);
    }
#ifndef _WIN32
    // Outside Windows a failure is recorded here, so the skip in REQUIRE_SYMLINK cannot hide it.
    EXPECT_FALSE(ec) << ec.message();
#endif
    // Looks at the entry itself: following the link would describe its target, and a link with no
    // target would seem missing.
    return !ec && fs::is_symlink(fs::symlink_status(link));
}

// A macro and not a function because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself. The variable arguments let the optional folder flag through.
#define REQUIRE_SYMLINK(...)                                                      \
    if (!MakeSymlink(__VA_ARGS__)) {                                              \
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights)"; \
    }

std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// The result points into the given vector, so it holds only as long as that vector lives
// unchanged; null means that no entry has the name.
const FolderEntry* Find(const std::vector<FolderEntry>& entries, std::string_view name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const FolderEntry& entry) { return entry.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

// A path of nested folders well beyond 260 characters.
fs::path DeepFolder(const TempDir& dir) {
    fs::path deep = dir.path();
    // Eight names of 40 characters with their separators add 8 * 41 = 328 characters to the
    // temporary folder's path, while each single name stays well under the usual limit of 255.
    // Nothing is created on disk here.
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    return deep;
}

class FileOpsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    TempDir dir;
};

// ---- listing ----

TEST_F(FileOpsTest, ListFolderGivesEveryEntryWithItsKind) {
    WriteFileBytes(dir / "file.txt", "x");
    WriteFileBytes(dir / ".hidden", "h");
    fs::create_directory(dir / "sub");
    // In Shift-JIS the second byte of each of these characters has the code of the backslash, so a
    // path passed through that code page would be split in the wrong places.
    fs::create_directory(dir / "表ソ能");
    auto listed = ListFolder(dir.Utf8());
    ASSERT_TRUE(listed.ok()) << listed.error().Describe();
    const auto& entries = listed.value();
    EXPECT_THAT(Names(entries), IsSupersetOf({"file.txt", ".hidden", "sub", "表ソ能"}));
    EXPECT_EQ(Find(entries, "file.txt")->kind, EntryKind::File);
    EXPECT_EQ(Find(entries, "sub")->kind, EntryKind::Folder);
    EXPECT_EQ(Find(entries, "表ソ能")->kind, EntryKind::Folder);
    // The dots entries come as the OS yields them, so a caller can count them.
    EXPECT_THAT(Names(entries), Contains("."));
    EXPECT_THAT(Names(entries), Contains(".."));
    // The four entries made above plus the two dots entries; an entry listed twice would show
    // here, which the superset check lets pass.
    EXPECT_EQ(entries.size(), 6U);
}

// The listing's facts are what inspecting each entry gives, in one pass.
TEST_F(FileOpsTest, ListFolderWithFactsGivesWhatInspectionGives) {
    WriteFileBytes(dir / "old.txt", "xyz");
    fs::create_directory(dir / "sub");
    SetLastWrite(dir / "old.txt", kOldTime);
    // A minute apart from the file's time, so facts attached to the wrong entry are caught.
    SetLastWrite(dir / "sub", kOldTime + 60);
    auto listed = ListFolder(dir.Utf8(), ListDetail::WithFacts);
    ASSERT_TRUE(listed.ok()) << listed.error().Describe();
    const FileFacts& file = Find(listed.value(), "old.txt")->facts;
    const FileFacts& folder = Find(listed.value(), "sub")->facts;
    EXPECT_EQ(file.lastWrite, kOldTime);
    EXPECT_EQ(folder.lastWrite, kOldTime + 60);
    EXPECT_EQ(file.size, 3U);
    const auto inspected = InspectFile(dir.Utf8("old.txt"));
    ASSERT_TRUE(inspected.ok());
    EXPECT_EQ(file.identity, inspected.value().identity);
    // Compared with the other route and not with a constant: what counts is that a listing and an
    // inspection of the same file give equal values, so that callers can mix them.
    EXPECT_EQ(file.lastWriteTicks, inspected.value().lastWriteTicks);
    EXPECT_EQ(file.attributes, inspected.value().attributes);
    EXPECT_EQ(folder.identity, InspectEntry(dir.Utf8("sub")).value().identity);
}

// A file set back to an older last-write time (a restore, "cp -p", an unzip)
// still shows when it changed: the change time cannot be set back.
TEST_F(FileOpsTest, TheChangeTimeShowsAFileSetBackToAnOlderVersion) {
    // Taken before the file is written, so the change time cannot be earlier than this apart from
    // differences between clocks.
    const TimeValue before = static_cast<TimeValue>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    WriteFileBytes(dir / "doc.txt", "new contents");
    SetLastWrite(dir / "doc.txt", kOldTime);
    const auto inspected = InspectEntry(dir.Utf8("doc.txt"));
    ASSERT_TRUE(inspected.ok());
    EXPECT_EQ(inspected.value().lastWrite, kOldTime);
    // The two seconds allow for a file system whose time stamps are coarser than the system clock
    // or lag behind it. With before = 1000 a change time of 998 still passes, while one set back
    // along with the last-write time would be years too low.
    EXPECT_GE(inspected.value().lastChange, before - 2);
    auto listed = ListFolder(dir.Utf8(), ListDetail::WithFacts);
    ASSERT_TRUE(listed.ok());
    EXPECT_GE(Find(listed.value(), "doc.txt")->facts.lastChange, before - 2);
    // The third way to the same fact: inspecting the entry, listing its folder and inspecting the
    // file all have to report the change time.
    EXPECT_GE(InspectFile(dir.Utf8("doc.txt")).value().lastChange, before - 2);
}

TEST_F(FileOpsTest, ListFolderOfMissingFolderFailsWithNotFound) {
    auto listed = ListFolder(dir.Utf8("missing"));
    ASSERT_FALSE(listed.ok());
    EXPECT_TRUE(listed.error().IsNotFound()) << listed.error().Describe();
    // The error carries the path as the caller gave it, so a message can name the folder without
    // further bookkeeping.
    EXPECT_EQ(listed.error().path, dir.Utf8("missing"));
}

TEST_F(FileOpsTest, ListFolderOfAFileFails) {
    WriteFileBytes(dir / "file.txt", "x");
    // Only the failure itself is asked for; unlike the missing folder above, its kind is left
    // open.
    EXPECT_FALSE(ListFolder(dir.Utf8("file.txt")).ok());
}

// ---- inspection ----

TEST_F(FileOpsTest, InspectGivesKindTimeAndIdentity) {
    WriteFileBytes(dir / "a.txt", "x");
    SetLastWrite(dir / "a.txt", kOldTime);
    auto file = InspectEntry(dir.Utf8("a.txt"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value().kind, EntryKind::File);
    EXPECT_EQ(file.value().lastWrite, kOldTime);

    auto folder = InspectEntry(dir.Utf8());
    // The same folder under another spelling, with a trailing dot: equal identities show that they
    // come from the object on disk and not from the text of its path.
    auto sameFolder = InspectFollowingLinks(JoinPath(dir.Utf8(), "."));
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(sameFolder.ok());
    EXPECT_EQ(folder.value().kind, EntryKind::Folder);
    EXPECT_EQ(folder.value().identity, sameFolder.value().identity);
    // The counterpart of the check above: an identity that was the same for everything would pass
    // that one.
    EXPECT_NE(folder.value().identity, file.value().identity);

    auto missing = InspectEntry(dir.Utf8("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().IsNotFound());
}

TEST_F(FileOpsTest, LinksAreDescribedAsLinksUnlessFollowed) {
    fs::create_directory(dir / "target");
    // The last argument makes it a link to a folder, which Windows needs to know when the link is
    // created.
    REQUIRE_SYMLINK(dir / "target", dir / "link", true);
    auto link = InspectEntry(dir.Utf8("link"));
    ASSERT_TRUE(link.ok());
    EXPECT_EQ(link.value().kind, EntryKind::Link);
    auto followed = InspectFollowingLinks(dir.Utf8("link"));
    ASSERT_TRUE(followed.ok());
    EXPECT_EQ(followed.value().kind, EntryKind::Folder);
    // Following leads to the target itself, so callers can recognise a folder they have already
    // reached by another way.
    EXPECT_EQ(followed.value().identity, InspectEntry(dir.Utf8("target")).value().identity);
    auto listed = ListFolder(dir.Utf8());
    ASSERT_TRUE(listed.ok());
    // A listing does not follow links either, so a walk over the entries sees the link before it
    // could step into it.
    EXPECT_EQ(Find(listed.value(), "link")->kind, EntryKind::Link);
}

// ---- folders ----

TEST_F(FileOpsTest, CreateFolderAcceptsAnExistingFolderOnly) {
    EXPECT_TRUE(CreateFolder(dir.Utf8("new")).ok());
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // Making the folder again succeeds, so a caller need not look first whether it is there.
    EXPECT_TRUE(CreateFolder(dir.Utf8("new")).ok());
    WriteFileBytes(dir / "file", "x");
    // That the name exists is not enough: a file holding it has to give an error, or later writes
    // into the supposed folder would fail instead.
    EXPECT_FALSE(CreateFolder(dir.Utf8("file")).ok());
    // Only the last part of a path is made. A missing parent is reported as not found and is not
    // created on the way.
    auto noParent = CreateFolder(dir.Utf8("missing/child"));
    ASSERT_FALSE(noParent.ok());
    EXPECT_TRUE(noParent.error().IsNotFound()) << noParent.error().Describe();
}

TEST_F(FileOpsTest, RemoveEmptyFolderRefusesAFolderWithEntries) {
    fs::create_directory(dir / "full");
    WriteFileBytes(dir / "full/a", "x");
    EXPECT_FALSE(RemoveEmptyFolder(dir.Utf8("full")).ok());
    // The refusal must come before anything is deleted, so the entry inside is still there.
    EXPECT_TRUE(fs::exists(dir / "full/a"));
    fs::create_directory(dir / "empty");
    EXPECT_TRUE(RemoveEmptyFolder(dir.Utf8("empty")).ok());
    EXPECT_FALSE(fs::exists(dir / "empty"));
}

// ---- copy ----

TEST_F(FileOpsTest, CopyKeepsContentsTimeAndReadOnly) {
    struct Case {
        const char* name;
        std::string contents;
        bool readOnly;
    };
    // The cases cover a file with no data, one of 3 MiB + 17 = 3145745 bytes, which ends in a
    // partial block for any block size that is a power of two above 1, a read-only source, and a
    // name and contents outside ASCII.
    const Case cases[] = {
        {"empty.txt", "", false},
        {"small.txt", "hello", false},
        {"large.bin", std::string(3 * 1024 * 1024 + 17, 'z'), false},
        {"readonly.txt", "keep me", true},
        {"ソース表.txt", "日本語", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = dir / c.name;
        WriteFileBytes(source, c.contents);
        // Set after the contents, since writing would move the time to the present, and before the
        // write permission goes, as Windows refuses to change the time of a read-only file.
        SetLastWrite(source, kOldTime);
        if (c.readOnly) {
            fs::permissions(source, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        const fs::path target = dir / (std::string("copy-") + c.name);
        auto copied = CopyRegularFile(Utf8(source), Utf8(target));
        ASSERT_TRUE(copied.ok()) << copied.error().Describe();
        // The result reports the time and size of what was copied; the target's own time is read
        // from disk further down, so a right report over a wrong target is caught.
        EXPECT_EQ(copied.value().lastWrite, kOldTime);
        EXPECT_EQ(copied.value().size, c.contents.size());
        EXPECT_EQ(ReadFileBytes(target), c.contents);
        EXPECT_EQ(InspectEntry(Utf8(target)).value().lastWrite, kOldTime);
        // Works in both directions: a writable source must not give a read-only copy either.
        EXPECT_EQ(IsReadOnly(target), c.readOnly);
    }
}

#ifndef _WIN32
TEST_F(FileOpsTest, CopyKeepsPermissionBits) {
    WriteFileBytes(dir / "script.sh", "#!/bin/sh\n");
    // This is mode 0750. A newly made file would usually get 0644, so the bits can match only if
    // they were taken from the source.
    fs::permissions(dir / "script.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(CopyRegularFile(dir.Utf8("script.sh"), dir.Utf8("copy.sh")).ok());
    EXPECT_EQ(fs::status(dir / "copy.sh").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}
#endif

// A copy never replaces what is there: in a fresh copy folder an existing
// target can only be another name that differs only in case, or a file other
// copies share through hard links.
TEST_F(FileOpsTest, CopyNeverReplacesAnExistingTarget) {
    WriteFileBytes(dir / "new.txt", "new contents");
    // Longer than the new contents, 28 bytes against 12, so overwriting the start without cutting
    // the file off would show up as well as a full replacement.
    WriteFileBytes(dir / "target.txt", "old contents that are longer");
    auto copied = CopyRegularFile(dir.Utf8("new.txt"), dir.Utf8("target.txt"));
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(IsNameTaken(copied.error())) << copied.error().Describe();
    // A taken name concerns this one entry, so it must not count against the destination as a
    // whole.
    EXPECT_TRUE(IsEntryRefused(copied.error()));
    // The error names the target, since the source could be read without trouble.
    EXPECT_EQ(copied.error().path, dir.Utf8("target.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "target.txt"), "old contents that are longer");
}

TEST_F(FileOpsTest, CopyOfMissingSourceFailsAndCreatesNothing) {
    auto copied = CopyRegularFile(dir.Utf8("missing.txt"), dir.Utf8("target.txt"));
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(copied.error().IsNotFound()) << copied.error().Describe();
    EXPECT_EQ(copied.error().path, dir.Utf8("missing.txt"));
    // A source that cannot be opened must not leave an empty target behind, which would look like
    // a copied file and keep the name taken.
    EXPECT_FALSE(fs::exists(dir / "target.txt"));
}

TEST_F(FileOpsTest, CopyRefusesAFolderAsSource) {
    fs::create_directory(dir / "folder");
    auto copied = CopyRegularFile(dir.Utf8("folder"), dir.Utf8("target"));
    EXPECT_FALSE(copied.ok());
    EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST_F(FileOpsTest, CopyIntoMissingFolderFails) {
    WriteFileBytes(dir / "a.txt", "x");
    auto copied = CopyRegularFile(dir.Utf8("a.txt"), dir.Utf8("missing/a.txt"));
    ASSERT_FALSE(copied.ok());
    // Even a plain failure has to bring a reason that can be shown to the user.
    EXPECT_FALSE(copied.error().reason.empty());
}

#ifndef _WIN32
TEST_F(FileOpsTest, CopyRefusesAPipeWithoutWaitingForAWriter) {
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a copy that opened it plainly would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    auto copied = CopyRegularFile(dir.Utf8("pipe"), dir.Utf8("target"));
    ASSERT_FALSE(copied.ok());
    EXPECT_FALSE(fs::exists(dir / "target"));
    auto listed = ListFolder(dir.Utf8());
    ASSERT_TRUE(listed.ok());
    // The listing already marks the pipe as neither file, folder nor link, so a caller can pass it
    // by without trying to copy it.
    EXPECT_EQ(Find(listed.value(), "pipe")->kind, EntryKind::Other);
}

TEST_F(FileOpsTest, CopyWritesThroughNoLinkAtTheTarget) {
    WriteFileBytes(dir / "outside.txt", "outside");
    WriteFileBytes(dir / "a.txt", "new");
    // The target name is taken by a link. Opening it for writing in the ordinary way would follow
    // the link and overwrite a file outside the copy.
    ASSERT_TRUE(MakeSymlink(dir / "outside.txt", dir / "target.txt"));
    EXPECT_FALSE(CopyRegularFile(dir.Utf8("a.txt"), dir.Utf8("target.txt")).ok());
    EXPECT_EQ(ReadFileBytes(dir / "outside.txt"), "outside");
    // The link has to survive too: removing it and writing a new file in its place would leave the
    // outside file alone but still replace an entry.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "target.txt")));
}
#endif

// A large file is copied in chunks, and whoever listens hears between them
// (the program hands waiting events on then) and may stop the copy.
class ChunkCounter final : public CopyListener {
public:
    // With the default of -1 the listener lets the copy run to its end.
    explicit ChunkCounter(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    bool Copied(std::uint64_t bytes) override {
        heard.push_back(bytes);
        // The current call is already counted here, so stopAfter = 1 stops at the first report,
        // and 3 answers true, true, false.
        return m_stopAfter < 0 || static_cast<int>(heard.size()) < m_stopAfter;
    }
    std::vector<std::uint64_t> heard;

private:
    int m_stopAfter;
};

TEST_F(FileOpsTest, ALargeCopyIsHeardBetweenChunksAndCanBeStopped) {
    // 40 << 20 is 41943040 bytes, large enough that the copy is expected to report more than once.
    constexpr std::uint64_t kSize = std::uint64_t{40} << 20;
    WriteFileBytes(dir / "big.bin", std::string(kSize, 'b'));
    // The same open folder serves as source and destination below; only the names differ.
    auto folder = OpenFolder::Open(dir.Utf8());
    ASSERT_TRUE(folder.ok());
    ChunkCounter all;
    CopyOptions options;
    options.listener = &all;
    ASSERT_TRUE(CopyFileBetween(folder.value(), "big.bin", folder.value(), "copy.bin", options).ok());
#ifdef _WIN32
    // Only Wine's ntdll exports wine_get_version. On Windows itself an empty list goes on to the
    // assertion below and fails there.
    if (all.heard.empty() &&
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        GTEST_SKIP() << "Wine's CopyFileExW calls no progress routine";
    }
#endif
    ASSERT_GE(all.heard.size(), 2U) << "heard only at the end";
    EXPECT_TRUE(std::is_sorted(all.heard.begin(), all.heard.end()));
    // The first report comes while part of the file is still to be copied; one call after the end
    // would carry the full size.
    EXPECT_LT(all.heard.front(), kSize);
    EXPECT_EQ(fs::file_size(dir / "copy.bin"), kSize);

    // Stops at the very first report, when the target has been begun but is not complete.
    ChunkCounter stopping(1);
    options.listener = &stopping;
    auto stopped = CopyFileBetween(folder.value(), "big.bin", folder.value(), "stopped.bin", options);
    ASSERT_FALSE(stopped.ok());
    // A stop asked for by the listener can be told from a real failure, so the caller need not
    // report it as an error of the disk.
    EXPECT_TRUE(IsCopyStopped(stopped.error())) << stopped.error().Describe();
    // The partial target is gone, or it would pass for a copy and block the name for the next
    // attempt.
    EXPECT_FALSE(fs::exists(dir / "stopped.bin"));
}

TEST_F(FileOpsTest, CopyRefusesALinkAsSource) {
    WriteFileBytes(dir / "real.txt", "x");
    REQUIRE_SYMLINK(dir / "real.txt", dir / "link.txt");
    // Not following is what happens without the last argument; the test below asks for the
    // opposite.
    EXPECT_FALSE(CopyRegularFile(dir.Utf8("link.txt"), dir.Utf8("copy.txt")).ok());
    EXPECT_FALSE(fs::exists(dir / "copy.txt"));
}

TEST_F(FileOpsTest, CopyFollowsALinkWhenAskedAndGivesTheTimeOfItsFile) {
    WriteFileBytes(dir / "real.txt", "real contents");
    SetLastWrite(dir / "real.txt", kOldTime);
    REQUIRE_SYMLINK(dir / "real.txt", dir / "link.txt");
    auto copied = CopyRegularFile(dir.Utf8("link.txt"), dir.Utf8("copy.txt"), SourceLinks::Follow);
    ASSERT_TRUE(copied.ok()) << copied.error().Describe();
    // The link was made just now, so its own time is the present. The old time can only come from
    // the file it leads to.
    EXPECT_EQ(copied.value().lastWrite, kOldTime);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / "copy.txt")));
    EXPECT_EQ(ReadFileBytes(dir / "copy.txt"), "real contents");
}

// A failed copy says which side failed: the caller tells a source that cannot
// be read from a destination that cannot be written.
TEST_F(FileOpsTest, AFailedCopyNamesTheSideThatFailed) {
    WriteFileBytes(dir / "a.txt", "x");
    auto noSource = CopyRegularFile(dir.Utf8("missing.txt"), dir.Utf8("target.txt"));
    ASSERT_FALSE(noSource.ok());
    EXPECT_EQ(noSource.error().path, dir.Utf8("missing.txt"));
    // The source exists this time, so the failure can only belong to the destination, and the
    // error has to carry that path.
    auto noFolder = CopyRegularFile(dir.Utf8("a.txt"), dir.Utf8("missing/a.txt"));
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().path, dir.Utf8("missing/a.txt")) << noFolder.error().Describe();
    // A missing folder must not be mistaken for a full destination, though both fail on the
    // target's side.
    EXPECT_FALSE(IsDestinationFull(noFolder.error()));
}

// ---- the fault seam ----

class StepFault final : public FaultInjector {
public:
    StepFault(FileStep step, int code) : m_step(step), m_code(code) {}
    int FaultFor(FileStep step, std::string_view /*path*/) override { return step == m_step ? m_code : 0; }

private:
    FileStep m_step;
    int m_code;
};

#ifdef _WIN32
// Each platform uses its own code, because OsError carries the number as the system gave it.
constexpr int kDiskFullCode = ERROR_DISK_FULL;
#else
constexpr int kDiskFullCode = ENOSPC;
#endif

TEST_F(FileOpsTest, AnInjectedFaultFailsItsStepLikeTheOs) {
    WriteFileBytes(dir / "a.txt", "x");
    StepFault full(FileStep::WriteTarget, kDiskFullCode);
    {
        // The fault holds until the end of this block. The injector it refers to is declared
        // outside, so it outlives the injection.
        const ScopedFaultInjector injected(full);
        auto copied = CopyRegularFile(dir.Utf8("a.txt"), dir.Utf8("copy.txt"));
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().code, kDiskFullCode);
        EXPECT_EQ(copied.error().path, dir.Utf8("copy.txt"));
        EXPECT_FALSE(copied.error().reason.empty());
        EXPECT_TRUE(IsDestinationFull(copied.error()));
        // The fault strikes while the target is being written, so a target already created has to
        // be removed again.
        EXPECT_FALSE(fs::exists(dir / "copy.txt"));
        EXPECT_TRUE(CreateFolder(dir.Utf8("made")).ok());  // other steps run
    }
    // The same copy now succeeds, which shows that the fault ended with its scope and that the
    // failed attempt left nothing holding the name.
    EXPECT_TRUE(CopyRegularFile(dir.Utf8("a.txt"), dir.Utf8("copy.txt")).ok());
}

// The destination as a whole (full, quota, read-only) against one entry it
// refuses (a name it cannot hold, a file too large for it, a name taken).
TEST_F(FileOpsTest, DestinationFullAndRefusedEntryCodes) {
#ifdef _WIN32
    const std::vector<int> full = {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_WRITE_PROTECT};
    const std::vector<int> refused = {ERROR_INVALID_NAME, ERROR_FILE_TOO_LARGE, ERROR_FILENAME_EXCED_RANGE,
                                      ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS};
    const std::vector<int> other = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_NOT_FOUND};
#else
    const std::vector<int> full = {ENOSPC, EDQUOT, EROFS};
    const std::vector<int> refused = {EINVAL, ENAMETOOLONG, EILSEQ, EFBIG, EEXIST};
    const std::vector<int> other = {EACCES, EPERM, ENOENT, EIO};
#endif
    // The two classes exclude each other, so every code is checked against both. A caller can then
    // give up on the destination for one and merely skip an entry for the other.
    for (int code : full) {
        EXPECT_TRUE(IsDestinationFull(OsError{code, "", "", ""})) << code;
        EXPECT_FALSE(IsEntryRefused(OsError{code, "", "", ""})) << code;
    }
    for (int code : refused) {
        EXPECT_TRUE(IsEntryRefused(OsError{code, "", "", ""})) << code;
        EXPECT_FALSE(IsDestinationFull(OsError{code, "", "", ""})) << code;
    }
    // These belong to neither class: a denied access, for instance, says nothing certain about the
    // whole destination, nor that the name or size was at fault.
    for (int code : other) {
        EXPECT_FALSE(IsDestinationFull(OsError{code, "", "", ""})) << code;
        EXPECT_FALSE(IsEntryRefused(OsError{code, "", "", ""})) << code;
    }
}

#ifdef _WIN32
// A file whose data is not on this computer (offline, or a cloud placeholder
// that reading would download) is refused as such, and nothing is written.
TEST_F(FileOpsTest, AFileWhoseDataIsElsewhereIsRefusedAsSuch) {
    WriteFileBytes(dir / "cloud.txt", "placeholder");
    const std::wstring path = (dir / "cloud.txt").wstring();
    // Only the mark is set, while the data stays on the disk. The refusal below therefore comes
    // from the attribute and not from a read that failed.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_OFFLINE));
    // Read back because a file system may accept the call and still drop the attribute; without it
    // the copy would rightly succeed.
    if ((::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_OFFLINE) == 0) {
        GTEST_SKIP() << "this system does not keep the offline attribute";
    }
    auto copied = CopyRegularFile(dir.Utf8("cloud.txt"), dir.Utf8("copy.txt"));
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(IsDataElsewhere(copied.error())) << copied.error().Describe();
    EXPECT_FALSE(fs::exists(dir / "copy.txt"));
}
#endif

// ---- links ----

TEST_F(FileOpsTest, RecreateLinkKeepsTheLinkTextAndNeverReplaces) {
    fs::create_directory(dir / "src");
    fs::create_directory(dir / "dst");
    WriteFileBytes(dir / "src/real.txt", "x");
    // The link holds a relative name, and dst has no real.txt, so the link made there leads
    // nowhere. Recreating it must not depend on its target.
    REQUIRE_SYMLINK("real.txt", dir / "src/relative");
    // Leads to the folder it lies in: anything that followed it would walk in circles. Links are
    // known to work here by now, so a failure is an error and no reason to skip.
    ASSERT_TRUE(MakeSymlink(".", dir / "src/loop", true));
    WriteFileBytes(dir / "dst/taken", "stays");
    ASSERT_TRUE(MakeSymlink("real.txt", dir / "src/taken"));
    // The name at the destination belongs to an ordinary file, which has to keep both its place
    // and its contents.
    EXPECT_FALSE(RecreateLink(dir.Utf8("src/taken"), dir.Utf8("dst/taken")).ok());
    EXPECT_EQ(ReadFileBytes(dir / "dst/taken"), "stays");
    for (const char* name : {"relative", "loop"}) {
        SCOPED_TRACE(name);
        auto made = RecreateLink(dir.Utf8(std::string("src/") + name), dir.Utf8(std::string("dst/") + name));
        ASSERT_TRUE(made.ok()) << made.error().Describe();
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dst" / name)));
        // Compares the stored text, so a link turned into an absolute path would fail even if it
        // led to the same file.
        EXPECT_EQ(fs::read_symlink(dir / "dst" / name), fs::read_symlink(dir / "src" / name));
    }
}

TEST_F(FileOpsTest, RemoveLinkLeavesItsTargetAlone) {
    fs::create_directory(dir / "target");
    WriteFileBytes(dir / "target/keep.txt", "x");
    REQUIRE_SYMLINK(dir / "target", dir / "link", true);
    ASSERT_TRUE(RemoveLink(dir.Utf8("link")).ok());
    // Asks about the link itself; following it would call a link that leads nowhere missing as
    // well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_EQ(ReadFileBytes(dir / "target/keep.txt"), "x");
}

// ---- delete, rename, read-only ----

TEST_F(FileOpsTest, RemoveFileDeletesAndReportsMissing) {
    WriteFileBytes(dir / "a.txt", "x");
    EXPECT_TRUE(RemoveFile(dir.Utf8("a.txt")).ok());
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    // Deleting again tells a caller that the file was already gone, which it can treat differently
    // from a file that cannot be deleted.
    auto again = RemoveFile(dir.Utf8("a.txt"));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().IsNotFound());
}

TEST_F(FileOpsTest, RenameMovesAndNeverReplaces) {
    fs::create_directory(dir / "from");
    WriteFileBytes(dir / "from/a", "x");
    ASSERT_TRUE(RenameEntry(dir.Utf8("from"), dir.Utf8("to")).ok());
    EXPECT_EQ(ReadFileBytes(dir / "to/a"), "x");
    fs::create_directory(dir / "other");
    // The target folder has an entry, so merging the two or replacing one by the other would show
    // in the checks that follow.
    EXPECT_FALSE(RenameEntry(dir.Utf8("other"), dir.Utf8("to")).ok());
    EXPECT_TRUE(fs::exists(dir / "other"));
    EXPECT_EQ(ReadFileBytes(dir / "to/a"), "x");
    WriteFileBytes(dir / "f1", "1");
    WriteFileBytes(dir / "f2", "2");
    // For files a plain POSIX rename() replaces the target without a word, so this refusal has to
    // be brought about on purpose.
    EXPECT_FALSE(RenameEntry(dir.Utf8("f1"), dir.Utf8("f2")).ok());
    EXPECT_EQ(ReadFileBytes(dir / "f2"), "2");
}

TEST_F(FileOpsTest, ClearReadOnlyMakesAFileWritable) {
    WriteFileBytes(dir / "ro.txt", "x");
    fs::permissions(dir / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Makes sure of the starting point: on a file still writable the check after the call would
    // prove nothing.
    ASSERT_TRUE(IsReadOnly(dir / "ro.txt"));
    ASSERT_TRUE(ClearReadOnly(dir.Utf8("ro.txt")).ok());
    EXPECT_FALSE(IsReadOnly(dir / "ro.txt"));
    // Clearing what is already clear succeeds, so callers need not look first; a missing file is
    // still an error.
    EXPECT_TRUE(ClearReadOnly(dir.Utf8("ro.txt")).ok());
    EXPECT_FALSE(ClearReadOnly(dir.Utf8("missing")).ok());
}

// ---- long paths ----

TEST_F(FileOpsTest, EveryOperationWorksBeyond260Characters) {
    const fs::path deep = DeepFolder(dir);
    ASSERT_GT(Utf8(deep).size(), 300U);
    fs::path made = dir.path();
    // Goes down one level at a time since CreateFolder makes no parents. On the way the length
    // also crosses 248 and 260 characters, the classic Windows limits for folders and files; a
    // failure prints the length reached.
    for (const auto& part : fs::relative(deep, dir.path())) {
        made /= part;
        ASSERT_TRUE(CreateFolder(Utf8(made)).ok()) << Utf8(made).size();
    }
    const std::string file = JoinPath(Utf8(deep), "file.txt");
    ASSERT_TRUE(AppendToFile(file, "deep").ok());
    auto copied = CopyRegularFile(file, JoinPath(Utf8(deep), "copy.txt"));
    ASSERT_TRUE(copied.ok()) << copied.error().Describe();
    auto listed = ListFolder(Utf8(deep), ListDetail::WithFacts);
    ASSERT_TRUE(listed.ok());
    EXPECT_THAT(Names(listed.value()), IsSupersetOf({"file.txt", "copy.txt"}));
    EXPECT_EQ(InspectEntry(JoinPath(Utf8(deep), "copy.txt")).value().kind, EntryKind::File);
    // The four bytes of "deep" that were appended above.
    EXPECT_EQ(SizeOfFile(JoinPath(Utf8(deep), "copy.txt")).value(), 4U);
    EXPECT_TRUE(RenameEntry(JoinPath(Utf8(deep), "copy.txt"), JoinPath(Utf8(deep), "moved.txt")).ok());
    EXPECT_TRUE(RemoveFile(JoinPath(Utf8(deep), "moved.txt")).ok());
    EXPECT_TRUE(RemoveFile(file).ok());
    // Works only on an empty folder, so it also confirms that the rename moved the copy and that
    // both deletions took effect.
    EXPECT_TRUE(RemoveEmptyFolder(Utf8(deep)).ok());
}

// ---- append ----

TEST_F(FileOpsTest, AppendCreatesThenAppends) {
    const std::string file = dir.Utf8("log.txt");
    // A file that does not exist has no size: the answer is an error and not 0, which would mean
    // an empty file.
    EXPECT_FALSE(SizeOfFile(file).ok());
    ASSERT_TRUE(AppendToFile(file, "one\n").ok());
    ASSERT_TRUE(AppendToFile(file, "two\n").ok());
    EXPECT_EQ(ReadFileBytes(dir / "log.txt"), "one\ntwo\n");
    // Two lines of four bytes each; a line break widened to two characters on the way would give
    // 10.
    EXPECT_EQ(SizeOfFile(file).value(), 8U);
    // Appending makes the file when needed but not the folder it belongs in.
    EXPECT_FALSE(AppendToFile(dir.Utf8("missing/log.txt"), "x").ok());
}

#ifdef _WIN32
// CopyFileExW reports the streams of a file one after another: the file's data
// (stream 1), then any other (a download's Zone.Identifier), each through a
// handle of its own, and the bytes of the whole file are done only in the last
// stream's callbacks. The file's data is flushed at the end of stream 1, through
// its handle; the other stream's handle is never taken for the file's. (Wine has
// no named streams, so CopyFileExW itself cannot show this order there.)
TEST(CopyProgressTest, TheFileDataIsFlushedAtTheEndOfItsOwnStream) {
    TempDir dir;
    const auto create = [&](const char* name, DWORD access) {
        return win32::UniqueHandle(::CreateFileW(fs::path(dir.Utf8(name)).wstring().c_str(), access, 0,
                                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    const win32::UniqueHandle data = create("data", GENERIC_WRITE);
    // A handle that cannot be flushed: a flush through it fails the copy.
    const win32::UniqueHandle other = create("other", GENERIC_READ);
    ASSERT_TRUE(data.valid() && other.valid());
    // Starts with nothing flushed and no flush error; the same watch is handed to each callback,
    // so its state carries over from one to the next.
    win32::CopyWatch watch{nullptr, true, false, 0};
    struct Callback {
        LONGLONG transferred, streamSize, streamTransferred;
        DWORD stream;
        HANDLE target;
        bool flushedAfter;
    };
    // The file holds 100 bytes in stream 1 and 20 in stream 2, together 120. After the second call
    // stream 1 stands at 100 of 100, so the flush is due although the whole is at 100 of 120.
    // Waiting for 120 of 120 would bring it to the last call, whose handle was opened only for
    // reading and cannot be flushed.
    const Callback sequence[] = {
        {50, 100, 50, 1, data.get(), false},   // the first chunk of the file's data
        {100, 100, 100, 1, data.get(), true},  // its last chunk
        {100, 20, 0, 2, other.get(), true},    // the other stream begins
        {120, 20, 20, 2, other.get(), true},   // and ends: the whole file is done
    };
    for (const Callback& call : sequence) {
        LARGE_INTEGER total{};
        total.QuadPart = 120;
        LARGE_INTEGER transferred{};
        transferred.QuadPart = call.transferred;
        LARGE_INTEGER streamSize{};
        streamSize.QuadPart = call.streamSize;
        LARGE_INTEGER streamTransferred{};
        streamTransferred.QuadPart = call.streamTransferred;
        // Calls the routine directly in the order CopyFileExW would. Each answer has to be to
        // continue, since any other would end the copy or silence the later reports.
        EXPECT_EQ(win32::OnCopyProgress(total, transferred, streamSize, streamTransferred, call.stream,
                                        CALLBACK_CHUNK_FINISHED, nullptr, call.target, &watch),
                  static_cast<DWORD>(PROGRESS_CONTINUE))
            << call.transferred;
        EXPECT_EQ(watch.flushed, call.flushedAfter) << call.transferred;
    }
    // A flush tried through the second handle would have left its error code here.
    EXPECT_EQ(watch.flushError, 0U);
}
#endif

}  // namespace
}  // namespace harukopier::platform
