// What each file system that a backup meets answers to the operations a copy
// makes, measured on real volumes: the errno of each refusal, how names are
// counted and compared, which links and copy shortcuts exist, how times are
// kept and what statvfs reports. The copy engine tells "this one entry is
// refused by the destination" from "the destination failed" by these answers,
// so they are pinned here: a new driver or tool version that answers otherwise
// fails this suite.
//
// Columns: exFAT through exfat-fuse (USB sticks, SD cards), NTFS through
// ntfs-3g (plain, and with windows_names as desktops mount it), FAT32 through
// the kernel's vfat, btrfs, XFS, tmpfs, and the power-cut layer of the
// durability tests (FUSE over the temporary folder). A null cell is not
// checked: not measured (this suite's machine had no vfat in its kernel), or
// it depends on the file system under the temporary folder.
//
// Set HARUKOPIER_PRINT_VOLUME_FACTS=1 to print every measured row.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/power_cut_volume.h"
#include "fakes/scratch_volume.h"
#include "fakes/test_support.h"
#include "platform/posix/unique_fd.h"

namespace harukopier::testing {
namespace {

namespace fs = std::filesystem;
using platform::posix::UniqueFd;

// One file system under test. The name also becomes part of the test name, where GoogleTest
// accepts only letters, digits and underscores, hence NTFS_windows_names.
struct Column {
    const char* name;
    std::optional<VolumeKind> kind;  // none: the power-cut layer
};

// The position in this array ties everything together: it is the test parameter and the index into
// Row::expected. A new column needs a cell at the same position in every row, because a cell left
// off the end becomes null and is then silently not checked.
constexpr std::array<Column, 8> kColumns = {{
    {"exFAT", VolumeKind::Exfat},
    {"NTFS", VolumeKind::Ntfs},
    {"NTFS_windows_names", VolumeKind::NtfsWindowsNames},
    {"FAT32", VolumeKind::Fat32},
    {"btrfs", VolumeKind::Btrfs},
    {"XFS", VolumeKind::Xfs},
    {"tmpfs", VolumeKind::Tmpfs},
    {"power_cut_layer", std::nullopt},
}};

struct Row {
    // Must match the text given to Record() character for character, since the test finds the row
    // by it.
    const char* probe;
    std::array<const char*, kColumns.size()> expected;  // in the order of kColumns
};

// clang-format off
const Row kFacts[] = {
    //                                                           exFAT          NTFS         NTFS windows_names FAT32  btrfs         XFS           tmpfs         power-cut layer
    // open(O_CREAT|O_EXCL) of a file and mkdir of a folder with the name; "ok": created.
    {"name with :",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with ?",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with *",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with \"",                                           {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with <",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with >",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with |",                                            {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name with \\",                                           {"ENOENT",       "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    // exfat-fuse keeps the dot and the space (Windows cannot open such a name).
    {"name ending in a dot",                                   {"ok",           "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"name ending in a space",                                 {"ok",           "ok",          "EINVAL",       nullptr, "ok",          "ok",          "ok",          nullptr}},
    // exFAT and NTFS count UTF-16 units (255 at most), the Linux file systems bytes (255 at most).
    {"255 bytes ASCII",                                        {"ok",           "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"256 bytes ASCII",                                        {"ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr, "ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr}},
    {"85 Japanese = 255 bytes",                                {"ok",           "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"86 Japanese = 258 bytes",                                {"ok",           "ok",          "ok",           nullptr, "ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr}},
    {"255 Japanese = 255 UTF-16 units",                        {"ok",           "ok",          "ok",           nullptr, "ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr}},
    {"256 Japanese = 256 UTF-16 units",                        {"ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr, "ENAMETOOLONG", "ENAMETOOLONG", "ENAMETOOLONG", nullptr}},

    // Names that differ only in case. exFAT compares without case; ntfs-3g
    // (even with windows_names) and the Linux file systems with it.
    {"O_EXCL photo.jpg beside file Photo.JPG",                 {"EEXIST",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"O_CREAT|O_TRUNC photo.jpg beside file Photo.JPG",        {"ok: opens Photo.JPG, emptied", "ok: a second file", "ok: a second file", nullptr, "ok: a second file", "ok: a second file", "ok: a second file", nullptr}},
    {"stat photo.jpg beside file Photo.JPG",                   {"ok",           "ENOENT",      "ENOENT",       nullptr, "ENOENT",      "ENOENT",      "ENOENT",      nullptr}},
    {"mkdir PHOTO.JPG beside file Photo.JPG",                  {"EEXIST",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"O_EXCL folder beside folder Folder",                     {"EEXIST",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"O_CREAT folder beside folder Folder",                    {"EISDIR",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"mkdir FOLDER beside folder Folder",                      {"EEXIST",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          nullptr}},
    {"rename other to PHOTO.JPG beside file Photo.JPG",        {"ok: replaces Photo.JPG", "ok: beside Photo.JPG", "ok: beside Photo.JPG", nullptr, "ok: beside Photo.JPG", "ok: beside Photo.JPG", "ok: beside Photo.JPG", nullptr}},
    // The kernel refuses a name it finds before asking the driver (EEXIST); a
    // libfuse 2 driver refuses RENAME_NOREPLACE itself (EINVAL).
    {"RENAME_NOREPLACE other to PHOTO.JPG beside file Photo.JPG", {"EEXIST",    "EINVAL",      "EINVAL",       nullptr, "ok",          "ok",          "ok",          "EINVAL"}},

    {"link",                                                   {"EPERM",        "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          "ok"}},
    {"symlink",                                                {"ENOSYS",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          "ok"}},
    {"RENAME_NOREPLACE to a free name",                        {"EINVAL",       "EINVAL",      "EINVAL",       nullptr, "ok",          "ok",          "ok",          "EINVAL"}},
    {"RENAME_NOREPLACE onto an existing name",                 {"EEXIST",       "EEXIST",      "EEXIST",       nullptr, "EEXIST",      "EEXIST",      "EEXIST",      "EEXIST"}},
    // The same errno as a refused name on exFAT: only a look at the folder tells them apart.
    {"O_EXCL in a folder that was removed",                    {"ENOENT",       "ENOENT",      "ENOENT",       nullptr, "ENOENT",      "ENOENT",      "ENOENT",      "ENOENT"}},

    // On the 64 MiB test volume: exfat-fuse allocates what ftruncate extends
    // (no sparse files), the others keep a hole.
    {"ftruncate to 4 GiB",                                     {"ENOSPC",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          "ok"}},
    {"pwrite 2 bytes at 4 GiB - 1",                            {"ENOSPC",       "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          "ok"}},
    {"copy_file_range",                                        {"ok",           "ok",          "ok",           nullptr, "ok",          "ok",          "ok",          "ok"}},
    {"FICLONE",                                                {"EOPNOTSUPP",   "EOPNOTSUPP",  "EOPNOTSUPP",   nullptr, "ok",          "ok",          "EOPNOTSUPP",  "EOPNOTSUPP"}},

    // exfat-fuse keeps whole seconds, ntfs-3g 100 ns steps.
    {"mtime 1600000001.500000001 reads back as",               {"1600000001.000000000", "1600000001.500000000", "1600000001.500000000", nullptr, "1600000001.500000001", "1600000001.500000001", "1600000001.500000001", "1600000001.500000001"}},
    {"chmod 0600",                                             {"ok, mode reads 0777", "ok, mode reads 0777", "ok, mode reads 0777", nullptr, "ok, mode reads 0600", "ok, mode reads 0600", "ok, mode reads 0600", "ok, mode reads 0600"}},
    {"st_ctime after chmod",                                   {"unchanged",    "unchanged",   "unchanged",    nullptr, "changes",     "changes",     "changes",     "changes"}},
    {"st_ctime after utimens",                                 {"becomes the mtime set", "changes", "changes", nullptr, "changes",     "changes",     "changes",     "changes"}},

    {"statvfs f_namemax",                                      {"255",          "255",         "255",          nullptr, "255",         "255",         "255",         nullptr}},
    {"statvfs f_bsize, f_frsize",                              {"4096, 4096",   "4096, 4096",  "4096, 4096",   nullptr, "4096, 4096",  "4096, 4096",  "4096, 4096",  nullptr}},
    // btrfs keeps room for its metadata out of f_bavail.
    {"statvfs f_bavail against f_bfree",                       {"equal",        "equal",       "equal",        nullptr, "less",        "equal",       "equal",       nullptr}},
    {"statvfs f_files",                                        {"counted",      "counted",     "counted",      nullptr, "0",           "counted",     "counted",     nullptr}},
    {"statvfs f_ffree against f_files",                        {"not more",     "more",        "more",         nullptr, "not more",    "not more",    "not more",    nullptr}},
};
// clang-format on

std::string ErrnoName(int code) {
    // Gives the symbolic name, such as "ENOENT", so the table does not depend on errno numbers or
    // on the language of the system. Null means that the C library does not know the code.
    const char* name = ::strerrorname_np(code);
    return name != nullptr ? name : "errno " + std::to_string(code);
}

// "ok" or the name of errno.
std::string Outcome(bool succeeded) {
    // Reads errno only after a failure. The system call being judged therefore has to be the last
    // one that could have set it before this function runs.
    return succeeded ? "ok" : ErrnoName(errno);
}

// Opens the file and closes it again, keeping only the outcome. The mode 0644 matters only when
// O_CREAT really creates something.
std::string Open(const fs::path& file, int flags) {
    UniqueFd fd(::open(file.c_str(), flags | O_CLOEXEC, 0644));
    // The text is built while the owner still exists, so closing the descriptor cannot change
    // errno before it is read.
    return Outcome(fd.valid());
}
// O_EXCL turns any match with an existing name into EEXIST. On a volume that compares without
// case, that includes a name in different case.
std::string CreateExclusive(const fs::path& file) {
    return Open(file, O_CREAT | O_EXCL | O_WRONLY);
}
std::string MakeFolder(const fs::path& folder) {
    return Outcome(::mkdir(folder.c_str(), 0755) == 0);
}
// A plain rename would replace an existing target. With this flag the call fails with EEXIST
// instead, or with EINVAL where the file system does not support the flag.
std::string RenameNoReplace(const fs::path& from, const fs::path& to) {
    return Outcome(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0);
}

// Returns the names as the volume stored them, which may differ from those asked for. Directory
// order is unspecified, so they are sorted to make the result repeatable.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts characters, not bytes. The kana used here takes three bytes in UTF-8 and one UTF-16 unit,
// so 86 repeats give 258 bytes but only 86 units.
std::string Repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

// Pads the fraction to nine digits, so 1600000001 s and 5 ns read "1600000001.000000005" and not
// "1600000001.5". Two times give the same text exactly when they agree to the nanosecond, which
// ProbeTimes() uses for its comparisons.
std::string Seconds(const timespec& time) {
    char text[40];
    (void)std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(time.tv_sec), time.tv_nsec);
    return text;
}

// Runs every probe in a fresh folder of its own under `root` and keeps the
// outcomes in the order of the probes.
class Prober {
public:
    // The root must already exist, because Fresh() creates one folder level only.
    explicit Prober(fs::path root) : m_root(std::move(root)) {}

    // The reference is valid as long as the prober lives. The list is empty before ProbeAll(), and
    // a second run would append every outcome again.
    const std::vector<std::pair<std::string, std::string>>& Results() const { return m_results; }

    // The groups use separate folders, so they share nothing but the free space of the volume.
    // That is why ProbeLargeFiles() deletes its files before the next group starts.
    void ProbeAll() {
        ProbeNames();
        ProbeCase();
        ProbeLinksAndRenames();
        ProbeLargeFiles();
        ProbeCopyShortcuts();
        ProbeTimes();
        ProbeStatvfs();
    }

private:
    fs::path Fresh() {
        // The counter gives probe0, probe1 and so on, so no probe meets the entries of another. A
        // failure to create the folder throws and ends the test; it is not recorded as an outcome,
        // since it says nothing about the probe itself.
        fs::path folder = m_root / ("probe" + std::to_string(m_next++));
        fs::create_directory(folder);
        return folder;
    }
    void Record(std::string probe, std::string outcome) {
        m_results.emplace_back(std::move(probe), std::move(outcome));
    }
    // A fresh folder holding the file Photo.JPG.
    fs::path FolderWithPhoto() {
        // The four bytes matter: a later size of 0 proves that the file was opened and truncated
        // under another spelling.
        fs::path folder = Fresh();
        WriteFileBytes(folder / "Photo.JPG", "1234");
        return folder;
    }

    // Creates `name` as a file and as a folder, each in a fresh folder.
    std::string CreateBoth(const std::string& name) {
        // Two folders are needed, because the mkdir would otherwise hit the file just created and
        // report EEXIST. Equal outcomes are merged, so two refusals read "EINVAL", while a mixed
        // result reads "file ok, folder EINVAL" and matches no plain table cell.
        const fs::path files = Fresh();
        const std::string file = CreateExclusive(files / name);
        const std::string folder = MakeFolder(Fresh() / name);
        std::string outcome = file == folder ? file : "file " + file + ", folder " + folder;
        const auto listed = Listing(files);
        // Catches a driver that accepts a name but stores another one. If "name." were kept as
        // "name", the outcome would be: ok (listed as "name"). That differs from the expected "ok"
        // and fails the test. Only the file is checked this way, not the folder.
        if (file == "ok" && (listed.size() != 1 || listed[0] != name)) {
            outcome += " (listed as \"" + (listed.empty() ? std::string() : listed[0]) + "\")";
        }
        return outcome;
    }

    void ProbeNames() {
        // Each character stands between two letters, as in "a:b", so a refusal is due to the
        // character and not to its place at the start or end of the name.
        for (const char* character : {":", "?", "*", "\"", "<", ">", "|", "\\"}) {
            Record(std::string("name with ") + character, CreateBoth(std::string("a") + character + "b"));
        }
        Record("name ending in a dot", CreateBoth("name."));
        Record("name ending in a space", CreateBoth("name "));
        Record("255 bytes ASCII", CreateBoth(std::string(255, 'a')));
        Record("256 bytes ASCII", CreateBoth(std::string(256, 'a')));
        // The four lengths separate the two ways of counting. 85 characters are 255 bytes and fit
        // both limits; 86 are 258 bytes and break only a byte limit; 255 are 765 bytes but still
        // 255 UTF-16 units; 256 exceed either limit.
        Record("85 Japanese = 255 bytes", CreateBoth(Repeat("あ", 85)));
        Record("86 Japanese = 258 bytes", CreateBoth(Repeat("あ", 86)));
        Record("255 Japanese = 255 UTF-16 units", CreateBoth(Repeat("あ", 255)));
        Record("256 Japanese = 256 UTF-16 units", CreateBoth(Repeat("あ", 256)));
    }

    void ProbeCase() {
        Record("O_EXCL photo.jpg beside file Photo.JPG", CreateExclusive(FolderWithPhoto() / "photo.jpg"));
        {
            const fs::path folder = FolderWithPhoto();
            // Without O_EXCL the open succeeds whether or not the volume ignores case, so "ok"
            // alone would not tell the two apart.
            std::string outcome = Open(folder / "photo.jpg", O_CREAT | O_TRUNC | O_WRONLY);
            if (outcome == "ok") {
                // Two entries mean that a second file was created. With a single entry the open
                // reached Photo.JPG itself, and its size shows whether O_TRUNC emptied the four
                // bytes.
                outcome += Listing(folder).size() == 2                ? ": a second file"
                           : fs::file_size(folder / "Photo.JPG") == 0 ? ": opens Photo.JPG, emptied"
                                                                      : ": opens Photo.JPG";
            }
            Record("O_CREAT|O_TRUNC photo.jpg beside file Photo.JPG", outcome);
        }
        // Only success or failure of the call counts here; the contents are not read. The struct
        // keyword is needed because a function has the same name.
        struct stat st {};
        Record("stat photo.jpg beside file Photo.JPG",
               Outcome(::stat((FolderWithPhoto() / "photo.jpg").c_str(), &st) == 0));
        Record("mkdir PHOTO.JPG beside file Photo.JPG", MakeFolder(FolderWithPhoto() / "PHOTO.JPG"));
        {
            const fs::path folder = Fresh();
            fs::create_directory(folder / "Folder");
            // The three probes share one folder, and their order matters. Where case counts, this
            // one creates the file "folder", the next opens that same file, and the mkdir adds a
            // third name. Where it does not, all three meet the existing Folder and give EEXIST,
            // EISDIR and EEXIST.
            Record("O_EXCL folder beside folder Folder", CreateExclusive(folder / "folder"));
            Record("O_CREAT folder beside folder Folder", Open(folder / "folder", O_CREAT | O_WRONLY));
            Record("mkdir FOLDER beside folder Folder", MakeFolder(folder / "FOLDER"));
        }
        {
            const fs::path folder = FolderWithPhoto();
            WriteFileBytes(folder / "other", "5678");
            // Rename replaces its target without notice, so success needs a second look. The
            // folder starts with two entries: one left means Photo.JPG was replaced, two mean the
            // renamed file stands beside it.
            std::string outcome =
                Outcome(::rename((folder / "other").c_str(), (folder / "PHOTO.JPG").c_str()) == 0);
            if (outcome == "ok") {
                outcome += Listing(folder).size() == 1 ? ": replaces Photo.JPG" : ": beside Photo.JPG";
            }
            Record("rename other to PHOTO.JPG beside file Photo.JPG", outcome);
        }
        {
            const fs::path folder = FolderWithPhoto();
            WriteFileBytes(folder / "other", "5678");
            Record("RENAME_NOREPLACE other to PHOTO.JPG beside file Photo.JPG",
                   RenameNoReplace(folder / "other", folder / "PHOTO.JPG"));
        }
    }

    void ProbeLinksAndRenames() {
        const fs::path folder = Fresh();
        // Each rename gets a source of its own, so the result of one cannot disturb the other. The
        // name "file" stays in place as the source of the link and as the occupied target.
        WriteFileBytes(folder / "file", "data");
        WriteFileBytes(folder / "taken", "data");
        WriteFileBytes(folder / "free", "data");
        Record("link", Outcome(::link((folder / "file").c_str(), (folder / "hard").c_str()) == 0));
        // The target is relative to the folder that holds the link, so no mount path ends up in
        // it.
        Record("symlink", Outcome(::symlink("file", (folder / "soft").c_str()) == 0));
        // This probe is the one that shows whether the flag is supported. An occupied target can
        // give EEXIST even on a volume that answers EINVAL here.
        Record("RENAME_NOREPLACE to a free name", RenameNoReplace(folder / "free", folder / "moved"));
        Record("RENAME_NOREPLACE onto an existing name", RenameNoReplace(folder / "taken", folder / "file"));
        fs::create_directory(folder / "gone");
        // The parent has to be really gone, so that the create below fails for the missing folder
        // and not for its harmless file name.
        fs::remove(folder / "gone");
        Record("O_EXCL in a folder that was removed", CreateExclusive(folder / "gone" / "file"));
    }

    void ProbeLargeFiles() {
        // The shift is done in off_t, since 1 << 32 would overflow a 32-bit int. The value is
        // 4294967296.
        constexpr off_t k4GiB = off_t{1} << 32;
        const fs::path folder = Fresh();
        {
            UniqueFd fd(::open((folder / "sparse").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            Record("ftruncate to 4 GiB", Outcome(::ftruncate(fd.get(), k4GiB) == 0));
        }
        {
            UniqueFd fd(::open((folder / "write").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            // The two bytes land at offsets 4294967295 and 4294967296, on either side of the 4 GiB
            // mark. A volume that stops exactly there could take one byte, which would be recorded
            // as "short: 1" and not as an error. The write is tried on a new file, so it does not
            // profit from the space of the earlier one.
            const ssize_t written = ::pwrite(fd.get(), "xy", 2, k4GiB - 1);
            Record("pwrite 2 bytes at 4 GiB - 1", written == 2   ? "ok"
                                                  : written >= 0 ? "short: " + std::to_string(written)
                                                                 : ErrnoName(errno));
        }
        // The space they took is needed by the probes after.
        fs::remove(folder / "sparse");
        // On volumes without sparse files a large file can use up the space, and the writes of the
        // following groups would then fail for a reason of their own.
        fs::remove(folder / "write");
    }

    void ProbeCopyShortcuts() {
        const fs::path folder = Fresh();
        WriteFileBytes(folder / "source", "0123456789");
        UniqueFd source(::open((folder / "source").c_str(), O_RDONLY | O_CLOEXEC));
        // The copy and the clone have separate targets, so FICLONE starts from an empty file and
        // not from one that copy_file_range has already filled.
        UniqueFd copy(::open((folder / "copy").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        UniqueFd clone(::open((folder / "clone").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        // Null offsets make the call use and advance the positions of both descriptors. The source
        // then stands at its end, which does not matter for FICLONE because it clones the whole
        // file regardless of position.
        const ssize_t copied = ::copy_file_range(source.get(), nullptr, copy.get(), nullptr, 10, 0);
        // A result from 0 to 9 is no error for this call, so errno would be meaningless and
        // "short" is recorded instead.
        Record("copy_file_range", copied == 10 ? "ok" : copied >= 0 ? "short" : ErrnoName(errno));
        // The descriptor in front is the destination; the source is passed as the argument.
        Record("FICLONE", Outcome(::ioctl(clone.get(), FICLONE, source.get()) == 0));
    }

    void ProbeTimes() {
        const fs::path folder = Fresh();
        const fs::path mtime = folder / "mtime";
        const fs::path chmodded = folder / "chmod";
        const fs::path touched = folder / "utimens";
        // Every experiment gets its own file, because each of these calls may move the change time
        // that another one compares.
        for (const auto& file : {mtime, chmodded, touched}) {
            WriteFileBytes(file, "x");
        }
        struct stat st {};
        // The first element is the access time, the second the modification time. Half a second
        // plus 1 ns exposes the step size: whole seconds read back .000000000, steps of 100 ns
        // give .500000000, and only full nanoseconds keep .500000001.
        const timespec odd[2] = {{1'600'000'001, 500'000'001}, {1'600'000'001, 500'000'001}};
        Record("mtime 1600000001.500000001 reads back as",
               ::utimensat(AT_FDCWD, mtime.c_str(), odd, 0) == 0 && ::stat(mtime.c_str(), &st) == 0
                   ? Seconds(st.st_mtim)
                   : ErrnoName(errno));

        // Both snapshots must be taken before the pause below. Otherwise a change time that did
        // move could fall into the same step and look unchanged.
        struct stat beforeChmod {};
        struct stat beforeUtimens {};
        ::stat(chmodded.c_str(), &beforeChmod);
        ::stat(touched.c_str(), &beforeUtimens);
        // Longer than the coarsest time step of these file systems (1 s).
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));

        // The text is fixed before the next stat, so errno still belongs to chmod.
        std::string chmodOutcome = Outcome(::chmod(chmodded.c_str(), 0600) == 0);
        ::stat(chmodded.c_str(), &st);
        // Success alone proves little, since a driver may accept the call and ignore it. The mode
        // is therefore read back, as in "ok, mode reads 0777".
        if (chmodOutcome == "ok") {
            // The mask used below drops the file type bits, so a regular file with mode 0100600
            // prints as "0600". Four octal digits and the terminator fit easily.
            char mode[8];
            (void)std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
            chmodOutcome += std::string(", mode reads ") + mode;
        }
        Record("chmod 0600", chmodOutcome);
        Record("st_ctime after chmod",
               Seconds(st.st_ctim) == Seconds(beforeChmod.st_ctim) ? "unchanged" : "changes");

        // A time far in the past cannot be mistaken for the moment of the call. If the change time
        // equals it afterwards, the driver reports the modification time as the change time.
        const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, touched.c_str(), old, 0);
        ::stat(touched.c_str(), &st);
        // The order of the tests matters: an unmoved change time is reported first, and only one
        // that moved is compared with the new modification time. Both sides come from the same
        // stat call.
        Record("st_ctime after utimens", Seconds(st.st_ctim) == Seconds(beforeUtimens.st_ctim) ? "unchanged"
                                         : Seconds(st.st_ctim) == Seconds(st.st_mtim)
                                             ? "becomes the mtime set"
                                             : "changes");
    }

    void ProbeStatvfs() {
        struct statvfs sv {};
        // The probe name recorded on failure has no row in the table, so the test fails for the
        // missing row and prints this name.
        if (::statvfs(m_root.c_str(), &sv) != 0) {
            Record("statvfs", ErrnoName(errno));
            return;
        }
        Record("statvfs f_namemax", std::to_string(sv.f_namemax));
        Record("statvfs f_bsize, f_frsize", std::to_string(sv.f_bsize) + ", " + std::to_string(sv.f_frsize));
        // Relations are recorded instead of block counts, which depend on the size of the volume
        // and on what the earlier probes left behind.
        Record("statvfs f_bavail against f_bfree", sv.f_bavail == sv.f_bfree  ? "equal"
                                                   : sv.f_bavail < sv.f_bfree ? "less"
                                                                              : "more");
        // Zero means that the file system gives no total number of files, so nothing can be
        // derived from a ratio with it.
        Record("statvfs f_files", sv.f_files == 0 ? "0" : "counted");
        // "more" is a warning to users of these fields: they are unsigned, so f_files minus
        // f_ffree would wrap to a huge number on such a volume.
        Record("statvfs f_ffree against f_files", sv.f_ffree <= sv.f_files ? "not more" : "more");
    }

    fs::path m_root;
    int m_next = 0;
    // A list and not a map, so that printed rows keep the order in which the probes ran.
    std::vector<std::pair<std::string, std::string>> m_results;
};

// The parameter is an index into kColumns, and so also into the expected cells of each row.
class VolumeFacts : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VolumeFacts, AreThoseTheCopyEngineReliesOn) {
    const std::size_t column = GetParam();
    // Declared before the volume and the layer, and therefore destroyed after them: whatever they
    // do at the end still finds the folder in which they were made.
    TempDir dir;
    std::optional<Made<ScratchVolume>> volume;
    std::optional<Made<PowerCutVolume>> layer;
    fs::path root;
    // Exactly one of the two optionals is filled. A column without a kind goes to the power-cut
    // layer, and the other one stays empty to the end of the test.
    if (const auto kind = kColumns[column].kind) {
        volume.emplace(ScratchVolume::Make(*kind, dir / "volume"));
        HARUKOPIER_ASSERT_VOLUME(*volume);
        root = (*volume)->MountPoint();
    } else {
        layer.emplace(PowerCutVolume::Make(dir / "layer"));
        HARUKOPIER_ASSERT_VOLUME(*layer);
        root = (*layer)->MountPoint();
    }

    // From here on the probes see only a mount point and do not know which file system is behind
    // it, so the same calls are made for every column.
    Prober prober(root);
    prober.ProbeAll();

    // Only the exact value "1" turns printing on. The comparison with the table is the same either
    // way.
    const char* print = std::getenv("HARUKOPIER_PRINT_VOLUME_FACTS");
    if (print != nullptr && std::string_view(print) == "1") {
        // These raw numbers are for reading only; the table keeps just the relations between them.
        struct statvfs sv {};
        ::statvfs(root.c_str(), &sv);
        std::cout << kColumns[column].name << "\tstatvfs\tbsize " << sv.f_bsize << " frsize " << sv.f_frsize
                  << " blocks " << sv.f_blocks << " bfree " << sv.f_bfree << " bavail " << sv.f_bavail
                  << " files " << sv.f_files << " ffree " << sv.f_ffree << " favail " << sv.f_favail
                  << " flag " << sv.f_flag << " namemax " << sv.f_namemax << "\n";
    }
    // The check runs from outcomes to rows. A new probe without a row fails at once, while a row
    // that no probe names is never looked at, so a probe has to be renamed in both places.
    for (const auto& result : prober.Results()) {
        const std::string& probe = result.first;
        const std::string& outcome = result.second;
        if (print != nullptr && std::string_view(print) == "1") {
            std::cout << kColumns[column].name << "\t" << probe << "\t" << outcome << "\n";
        }
        // The left side is a std::string, so this compares the characters and not two pointers.
        const auto row = std::find_if(std::begin(kFacts), std::end(kFacts),
                                      [&](const Row& r) { return probe == r.probe; });
        if (row == std::end(kFacts)) {
            ADD_FAILURE() << "no row for the probe \"" << probe << "\"";
        } else if (const char* expected = row->expected[column]) {
            // Reached only for a non-null cell. EXPECT lets the loop go on, so one run lists every
            // answer that changed.
            EXPECT_EQ(outcome, expected) << kColumns[column].name << ": " << probe;
        }
    }
}

// The end of the range is not included, so the parameters run from 0 to 7 for the eight columns
// and follow the array if it grows.
INSTANTIATE_TEST_SUITE_P(Columns, VolumeFacts, ::testing::Range<std::size_t>(0, kColumns.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& column) {
                             // Names the test after its file system instead of its index, which
                             // makes a failure readable and lets a filter pick one column.
                             return std::string(kColumns[column.param].name);
                         });

}  // namespace
}  // namespace harukopier::testing
