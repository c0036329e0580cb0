// The store learns of changes of its file from the folder's change notification:
// reads of an unchanged file do not look at it, and every change, by hand or
// through the store, is seen at the next read. Counted through the SettingsFile
// seam, against the real file and folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fakes/change_notice.h"
#include "fakes/test_support.h"
#include "settings/profile_store.h"
#include "settings/settings_file.h"

namespace harukopier::settings {
namespace {

namespace fs = std::filesystem;
using harukopier::testing::WriteFileBytes;

constexpr std::string_view kRoot = "Kobex_root";
constexpr std::string_view kFlag = "flag";

// The real file, with a count of the store's looks at it and a hook that runs
// right after a read (as a change that comes while the store reads).
class CountingSettingsFile final : public SettingsFile {
public:
    struct Counts {
        int stamps = 0;
        int reads = 0;
    };

    CountingSettingsFile(fs::path file, Counts& counts) : m_disk(std::move(file)), m_counts(counts) {}

    const fs::path& path() const override { return m_disk.path(); }
    platform::Result<std::optional<platform::FileStamp>> Stamp() const override {
        ++m_counts.stamps;
        return m_disk.Stamp();
    }
    bool MayHaveChanged() override { return m_disk.MayHaveChanged(); }
    platform::Result<std::string> Read() const override {
        ++m_counts.reads;
        auto bytes = m_disk.Read();
        if (afterRead) {
            std::exchange(afterRead, nullptr)();
        }
        return bytes;
    }
    platform::Status Replace(std::string_view bytes) override { return m_disk.Replace(bytes); }

    mutable std::function<void()> afterRead;

private:
    DiskSettingsFile m_disk;
    Counts& m_counts;
};

class ProfileStoreWatchTest : public ::testing::Test {
protected:
    // A store over the counted file.
    ProfileStore& Store() {
        if (!m_store) {
            auto file = std::make_unique<CountingSettingsFile>(m_file, m_counts);
            m_countingFile = file.get();
            m_store = std::make_unique<ProfileStore>(std::move(file));
        }
        return *m_store;
    }

    // Makes a change of `changed` (the settings file unless said) by hand and
    // returns once the system has told of it.
    template <typename Change>
    void ByHand(Change&& change, const fs::path& changed = {}) {
        harukopier::testing::ChangeNotice notice(changed.empty() ? m_file : changed);
        change();
        ASSERT_TRUE(notice.Wait());
    }

    // Reads the flag many times; returns how many of them looked at the file.
    CountingSettingsFile::Counts ReadMany(int expected, int times = 200) {
        const CountingSettingsFile::Counts before = m_counts;
        for (int i = 0; i < times; ++i) {
            EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), expected);
        }
        return {m_counts.stamps - before.stamps, m_counts.reads - before.reads};
    }

    harukopier::testing::TempDir m_dir;
    fs::path m_folder = m_dir / "Harukopier";
    fs::path m_file = m_folder / "Harukopier.INI";
    CountingSettingsFile::Counts m_counts;
    CountingSettingsFile* m_countingFile = nullptr;
    std::unique_ptr<ProfileStore> m_store;
};

TEST_F(ProfileStoreWatchTest, ReadsOfAnUnchangedFileLookAtItOnce) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n[KobexProf A]\r\npage1_action=1\r\n");
    const auto looks = ReadMany(1, 1000);
    EXPECT_EQ(looks.stamps, 1);
    EXPECT_EQ(looks.reads, 1);
    EXPECT_EQ(Store().GetInt("KobexProf A", "page1_action", 0), 1);
    EXPECT_EQ(m_counts.reads, 1);
    // Other files of the folder (the run log beside it) change nothing read.
    const fs::path log = m_folder / "Harukopier.log";
    ByHand([&] { WriteFileBytes(log, "a run\n"); }, log);
    EXPECT_EQ(ReadMany(1).reads, 0);
}

TEST_F(ProfileStoreWatchTest, AnEditByHandIsSeenAtTheNextReadAndReadOnce) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    ASSERT_EQ(ReadMany(1).reads, 1);

    struct Edit {
        const char* name;
        std::function<void(const fs::path&)> make;
        int flag;  // what the next read gives
    };
    const Edit edits[] = {
        {"written in place",
         [](const fs::path& file) { WriteFileBytes(file, "[Kobex_root]\r\nflag=22\r\n"); }, 22},
        {"written in place, same size, later time",
         [](const fs::path& file) {
             const auto time = fs::last_write_time(file);
             WriteFileBytes(file, "[Kobex_root]\r\nflag=33\r\n");
             fs::last_write_time(file, time + std::chrono::seconds(2));
         },
         33},
        {"replaced by a rename, as an editor saves",
         [](const fs::path& file) {
             const fs::path temporary = file.parent_path() / "Harukopier.INI~";
             WriteFileBytes(temporary, "[Kobex_root]\r\nflag=4\r\n");
             fs::rename(temporary, file);
         },
         4},
        {"removed", [](const fs::path& file) { fs::remove(file); }, -1},
        {"created again", [](const fs::path& file) { WriteFileBytes(file, "[Kobex_root]\r\nflag=5\r\n"); },
         5},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        ByHand([&] { edit.make(m_file); });
        EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), edit.flag);
        EXPECT_EQ(ReadMany(edit.flag).stamps, 0) << "after the change is seen, no look until the next";
    }
}

TEST_F(ProfileStoreWatchTest, AChangeThroughTheStoreIsNotReadBackAndOneAfterItIsSeen) {
    fs::create_directories(m_folder);
    ProfileStore& store = Store();
    ASSERT_TRUE(store.SetInt(kRoot, kFlag, 1).ok());
    ASSERT_TRUE(store.SetString("KobexProf A", "page1_edi_saki", "D:\\").ok());
    EXPECT_EQ(ReadMany(1).reads, 0) << "the store knows what it wrote";

    ByHand([&] { WriteFileBytes(m_file, "[Kobex_root]\r\nflag=7\r\n"); });
    EXPECT_EQ(store.GetInt(kRoot, kFlag, -1), 7);
    EXPECT_EQ(store.GetString("KobexProf A", "page1_edi_saki", "absent"), "absent");
}

// The notification is read before the file: a change that comes while the store
// reads the file is told at the next read.
TEST_F(ProfileStoreWatchTest, AChangeWhileTheFileIsReadIsSeenAtTheNextRead) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    Store();
    m_countingFile->afterRead = [this] {
        ByHand([&] { WriteFileBytes(m_file, "[Kobex_root]\r\nflag=222\r\n"); });
    };
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), 1) << "the bytes as they were read";
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), 222);
    EXPECT_EQ(ReadMany(222).reads, 0);
}

TEST_F(ProfileStoreWatchTest, AFolderMadeAfterTheStartIsWatchedOnceItExists) {
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), -1);
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), -1);

    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), 1);
    EXPECT_EQ(ReadMany(1).stamps, 0);
    ByHand([&] { WriteFileBytes(m_file, "[Kobex_root]\r\nflag=0\r\n"); });
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), 0);
}

TEST_F(ProfileStoreWatchTest, AFolderRemovedAndMadeAgainIsSeen) {
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=1\r\n");
    ASSERT_EQ(ReadMany(1).reads, 1);

    ByHand([&] { fs::remove_all(m_folder); });
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), -1);
    fs::create_directories(m_folder);
    WriteFileBytes(m_file, "[Kobex_root]\r\nflag=8\r\n");
    EXPECT_EQ(Store().GetInt(kRoot, kFlag, -1), 8);
    EXPECT_EQ(ReadMany(8).stamps, 0);
}

// A look that failed is made again at the next read, whatever the notification says.
TEST_F(ProfileStoreWatchTest, AFileThatCouldNotBeReadIsLookedAtAgain) {
    fs::create_directories(m_file);  // a folder where the file should be
    EXPECT_FALSE(Store().ReadStatus().ok());
    const int stamps = m_counts.stamps;
    EXPECT_FALSE(Store().ReadStatus().ok());
    EXPECT_GT(m_counts.stamps, stamps);
}

}  // namespace
}  // namespace harukopier::settings
