// The dialog's awkward cases: fields that follow each other right after opening,
// choices that survive other choices, refused saves, any number of files, root
// destinations, paths that do not decode and paths whose bytes encoding them
// again would not give back. Each "Fault:" comment names the wrong behaviour its
// test would catch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;
namespace fs = std::filesystem;

using CourseDialogEdgeCase = CourseDialogTest;

// Fault: the folder the destination follows was empty after opening,
// so setting the same-as-source check wiped the destination of a stored course.
TEST_F(CourseDialogEdgeCase, SameAsSourceFollowsTheStoredSourceRightAfterOpening) {
    struct Case {
        std::string name;
        bool folderKind;
        std::string source;  // as shown, one path per line
        std::string dest;    // expected once the check is set
    };
    const std::string data = WithSeparator(Path({"data"}));
    const Case cases[] = {
        {"files", false, Path({"data", "a.txt"}) + "\r\n" + Path({"data", "b.txt"}), data},
        {"folder", true, Path({"data", "docs"}), data},
        {"root folder", true, Root(), Root()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view = FakeCourseDialogView();
        StoreInt(key::kSourceIsFiles, c.folderKind ? 0 : 1);
        StoreInt(key::kSourceIsFolder, c.folderKind ? 1 : 0);
        StoreInt(key::kSameAsSource, 0);
        StoreText(key::kSource, ui::StoredFromSource(c.source));
        StoreText(key::kDestination, WithSeparator(Path({"elsewhere"})));
        Open();
        EXPECT_EQ(m_view.Text(id::kSourceList), c.source);
        Click(id::kSameAsSourceCheck);
        EXPECT_EQ(m_dialog->dest(), c.dest);
        EXPECT_EQ(m_view.Text(id::kDestField), c.dest);
    }
}

// Fault: the destination browse button stayed disabled after loading a
// course with a destination of its own.
TEST_F(CourseDialogEdgeCase, DestinationBrowseIsEnabledWhenTheCourseHasItsOwnDestination) {
    for (const int sameAsSource : {0, 1}) {
        m_view = FakeCourseDialogView();
        StoreInt(key::kSameAsSource, sameAsSource);
        Open();
        EXPECT_EQ(m_view.Enabled(id::kDestBrowse), sameAsSource == 0) << sameAsSource;
    }
    m_view = FakeCourseDialogView();
    StoreInt(key::kSameAsSource, 0);
    Open();
    m_view.folderAnswers.push_back(Path({"backup"}));
    Click(id::kDestBrowse);
    EXPECT_EQ(m_dialog->dest(), WithSeparator(Path({"backup"})));
}

// Fault: every source and destination handler reloaded all lists from
// the members captured at the last store exchange, undoing the user's choices.
TEST_F(CourseDialogEdgeCase, ListChoicesSurviveSourceAndDestinationChoices) {
    StoreInt(key::kByInterval, 1);
    StoreInt(key::kCountLimitOn, 1);
    StoreInt(key::kSameAsSource, 0);
    Open();
    Tab(1);
    m_view.ChooseItem(id::kIntervalCountList, "45");
    Tab(2);
    m_view.ChooseItem(id::kCountList, "300");
    Tab(0);
    Click(id::kFolderRadio);
    m_view.folderAnswers.push_back(Path({"data", "docs"}));
    Click(id::kSourceBrowse);
    m_view.folderAnswers.push_back(Path({"backup"}));
    Click(id::kDestBrowse);
    Click(id::kSameAsSourceCheck);
    Click(id::kSameAsSourceCheck);
    Click(id::kFilesRadio);

    EXPECT_EQ(m_view.SelectedItem(id::kIntervalCountList), "45");
    EXPECT_EQ(m_view.SelectedItem(id::kCountList), "300");
    m_view.answers.push_back(ui::BoxAnswer::Yes);
    Click(id::kSaveButton);
    EXPECT_EQ(StoredText(key::kIntervalCount), "45");
    EXPECT_EQ(StoredText(key::kCountLimit), "300");
}

// Fault: the times label "回" stayed hidden beside the count list.
TEST_F(CourseDialogEdgeCase, TimesLabelShowsWithTheCountList) {
    Open();
    EXPECT_FALSE(m_view.Shown(id::kTimesLabel));
    Tab(2);
    EXPECT_TRUE(m_view.Shown(id::kCountList));
    EXPECT_TRUE(m_view.Shown(id::kTimesLabel));
    Tab(0);
    EXPECT_FALSE(m_view.Shown(id::kTimesLabel));
}

// Fault: a refused write went unnoticed and the dialog closed as if
// the course had been saved.
TEST_F(CourseDialogEdgeCase, RefusedSaveIsReportedKeepsTheDialogAndChangesNothing) {
    StoreInt(key::kAction, 0);
    const std::string before = ReadFileBytes(SettingsFile());
    fs::permissions(SettingsFile(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Open();
    Tab(1);
    Click(id::kStartupCheck);
    SaveWithYes();

    ASSERT_EQ(m_view.messages.size(), 2U);
    const auto& warning = m_view.messages[1];
    EXPECT_EQ(warning.buttons, ui::BoxButtons::Ok);
    const std::string lead = "設定を保存できませんでした。\n";
    ASSERT_GT(warning.text.size(), lead.size());
    EXPECT_EQ(warning.text.substr(0, lead.size()), lead);
    // In Japanese: where (the settings file) and why (the OS's own reason may
    // stay as the OS words it, with its code).
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= warning.text.size();) {
        const std::size_t end = std::min(warning.text.find('\n', start), warning.text.size());
        lines.push_back(warning.text.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 3U) << warning.text;
    EXPECT_EQ(lines[1].rfind("場所: ", 0), 0U) << lines[1];
    EXPECT_NE(lines[1].find("Harukopier.INI"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("理由: ", 0), 0U) << lines[2];
    EXPECT_EQ(lines[2].back(), ')') << lines[2];
    EXPECT_FALSE(m_view.endResult.has_value());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before);

    // Once the file can be written again, the same dialog saves.
    fs::permissions(SettingsFile(), fs::perms::owner_write, fs::perm_options::add);
    SaveWithYes();
    EXPECT_EQ(m_view.endResult, ui::kIdOk);
    EXPECT_EQ(StoredText(key::kAtStartup), "1");
}

TEST_F(CourseDialogEdgeCase, SaveIntoAMissingFolderIsReportedAndCreatesNothing) {
    const fs::path missing = m_dir / "missing" / "Harukopier.INI";
    settings::ProfileStore store(missing);
    FakeCourseDialogView view;
    ui::CourseDialog dialog(store, m_clock, view, "C", "Harukopier");
    dialog.Start();
    view.answers.push_back(ui::BoxAnswer::Yes);
    view.Click(dialog, id::kSaveButton);
    ASSERT_EQ(view.messages.size(), 2U);
    EXPECT_EQ(view.messages[1].text.rfind("設定を保存できませんでした。\n", 0), 0U);
    EXPECT_FALSE(view.endResult.has_value());
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

// Fault: a selection whose names did not fit 260 bytes was dropped.
TEST_F(CourseDialogEdgeCase, AnyNumberOfFilesCanBeChosen) {
    std::vector<std::string> files;
    std::string expected;
    for (int i = 0; i < 60; ++i) {
        files.push_back(
            Path({"data", "a file with a rather long name number " + std::to_string(i) + ".txt"}));
        expected += (i == 0 ? "" : "\r\n") + files.back();
    }
    Open();
    m_view.fileAnswers.push_back(files);
    Click(id::kSourceBrowse);
    EXPECT_EQ(m_dialog->source(), expected);
    EXPECT_EQ(m_dialog->dest(), WithSeparator(Path({"data"})));
    SaveWithYes();
    const std::string stored = StoredText(key::kSource);
    EXPECT_GT(stored.size(), 3000U);
    EXPECT_EQ(stored.find("\r\n"), std::string::npos);
    EXPECT_EQ(stored.substr(0, files[0].size() + 4), files[0] + "????");
}

// Fault: a root picked as destination got a second separator ("D:\\").
TEST_F(CourseDialogEdgeCase, RootDestinationKeepsASingleSeparator) {
    StoreInt(key::kSameAsSource, 0);
    Open();
    m_view.folderAnswers.push_back(Root());
    Click(id::kDestBrowse);
    EXPECT_EQ(m_dialog->dest(), Root());
    EXPECT_EQ(m_dialog->dest().back(), platform::kPathSeparator);
}

// Fault: a stored path that was not text in the file's encoding showed
// as empty, and saving the course without touching it wrote it as empty,
// destroying the course's source and destination.
TEST_F(CourseDialogEdgeCase, PathsThatDoNotDecodeSurviveASaveByteForByte) {
    // Shift-JIS paths, each ending in a lead byte without its second byte.
    const std::string source = "page1_edi_moto=C:\\\x83\x66\x81\x5b\x83\x5e\\\x83";
    const std::string dest = "page1_edi_saki=D:\\\x83\x6f\x83\x62\x83\x4e\\\x95";
    WriteFileBytes(SettingsFile(),
                   "[KobexProf A]\r\npage1_radi_file=0\r\npage1_radi_folder=1\r\npage1_che_onaji=0\r\n" +
                       source + "\r\n" + dest + "\r\n");
    Open();
    EXPECT_EQ(m_view.Text(id::kSourceList), "C:\\データ\\\uFFFD") << "what decodes is shown";
    EXPECT_EQ(m_view.Text(id::kDestField), "D:\\バック\\\uFFFD");
    SaveWithYes();
    ASSERT_EQ(m_view.endResult, ui::kIdOk);

    const std::string saved = ReadFileBytes(SettingsFile());
    EXPECT_NE(saved.find("\r\n" + source + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n" + dest + "\r\n"), std::string::npos);
}

// Fault: opening a course and saving it without a change encoded its paths
// again. 﨑 stored as an NEC-selected IBM extension (0xED 0x95) came back as its
// IBM twin (0xFA 0xB1); in a UTF-8 file with one Shift-JIS line pasted in, every
// path was shown as garbage and saved as the garbage it was shown as.
struct UnchangedSave {
    const char* file;
    std::string source;
    std::string dest;
};

// Test names and failure messages show the file's name.
void PrintTo(const UnchangedSave& c, std::ostream* out) {
    *out << c.file;
}

// Each file gets a fixture of its own: a fresh folder and store, which have never
// seen another file's bytes.
class CourseDialogUnchangedSave : public CourseDialogTest,
                                  public ::testing::WithParamInterface<UnchangedSave> {};

TEST_P(CourseDialogUnchangedSave, KeepsEveryLineOfTheFile) {
    const UnchangedSave& c = GetParam();
    const std::string original = ReadFileBytes(TestDataDir() / c.file);
    ASSERT_FALSE(original.empty());
    WriteFileBytes(SettingsFile(), original);
    Open();
    EXPECT_EQ(m_view.Text(id::kSourceList), c.source);
    EXPECT_EQ(m_view.Text(id::kDestField), c.dest);
    SaveWithYes();
    ASSERT_EQ(m_view.endResult, ui::kIdOk);

    // The save adds the keys that the file lacks (the reference times among
    // them) and keeps every line that was there, byte for byte, in order.
    const std::string saved = "\n" + ReadFileBytes(SettingsFile());
    std::size_t at = 0;
    for (std::size_t begin = 0; begin < original.size();) {
        const std::size_t end = original.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos);
        const std::string line = "\n" + original.substr(begin, end - begin) + "\r\n";
        at = saved.find(line, at);
        ASSERT_NE(at, std::string::npos) << "changed or moved: " << line;
        at += line.size() - 1;
        begin = end + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, CourseDialogUnchangedSave,
    ::testing::Values(UnchangedSave{"nec_selected_sjis.INI", "C:\\Users\\山﨑\\∵メモ", "D:\\控え\\髙橋\\"},
                      UnchangedSave{"stray_sjis_line.INI", "C:\\Users\\山﨑\\写真", "D:\\バックアップ\\"}),
    [](const ::testing::TestParamInfo<UnchangedSave>& p) {
        const std::string name = p.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace harukopier::testing
