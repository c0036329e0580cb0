// Choosing the source and the destination, and the same-as-source check.
// Paths use the platform's separator, so the cases hold on Linux and Windows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;

class CourseDialogSource : public CourseDialogTest {
protected:
    // A stored course whose source is old/x.txt and destination old/.
    void StoreOldCourse(bool folderKind, bool sameAsSource) {
        StoreInt(key::kSourceIsFiles, folderKind ? 0 : 1);
        StoreInt(key::kSourceIsFolder, folderKind ? 1 : 0);
        StoreInt(key::kSameAsSource, sameAsSource ? 1 : 0);
        StoreText(key::kSource, OldSource());
        StoreText(key::kDestination, OldFolder());
    }
    static std::string OldSource() { return Path({"old", "x.txt"}); }
    static std::string OldFolder() { return WithSeparator(Path({"old"})); }

    void ExpectMembers(const std::string& source, const std::string& folder, const std::string& dest) {
        EXPECT_EQ(m_dialog->source(), source);
        EXPECT_EQ(m_view.Text(id::kSourceList), source);
        EXPECT_EQ(m_dialog->sourceFolder(), folder);
        EXPECT_EQ(m_dialog->dest(), dest);
        EXPECT_EQ(m_view.Text(id::kDestField), dest);
    }
};

TEST_F(CourseDialogSource, BrowsingTheSource) {
    enum class Kind { Files, Folder, Neither };
    struct Case {
        std::string name;
        Kind kind;
        bool sameAsSource;
        std::optional<std::vector<std::string>> answer;  // a folder answer is its single element
        std::string source, folder, dest;
    };
    const std::string a = Path({"data", "a.txt"});
    const std::string b = Path({"data", "b.txt"});
    const std::string data = WithSeparator(Path({"data"}));
    const std::string docs = Path({"data", "docs"});
    const Case cases[] = {
        {"two files, destination follows", Kind::Files, true, std::vector{a, b}, a + "\r\n" + b, data, data},
        {"two files, destination of its own", Kind::Files, false, std::vector{a, b}, a + "\r\n" + b, data,
         OldFolder()},
        {"one file in the root", Kind::Files, true, std::vector{Path({"a.txt"})}, Path({"a.txt"}), Root(),
         Root()},
        {"folder, destination one level up", Kind::Folder, true, std::vector{docs}, docs, data, data},
        {"folder, destination of its own", Kind::Folder, false, std::vector{docs}, docs, data, OldFolder()},
        {"the root as folder", Kind::Folder, true, std::vector{Root()}, Root(), Root(), Root()},
        {"neither radio on runs the folder picker", Kind::Neither, true, std::vector{docs}, docs, data, data},
        {"file picker cancelled", Kind::Files, true, std::nullopt, OldSource(), OldFolder(), OldFolder()},
        {"folder picker cancelled", Kind::Folder, false, std::nullopt, OldSource(), OldFolder(), OldFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view = FakeCourseDialogView();
        StoreOldCourse(c.kind == Kind::Folder, c.sameAsSource);
        if (c.kind == Kind::Neither) {
            StoreInt(key::kSourceIsFiles, 0);
        }
        Open();
        if (c.kind == Kind::Files) {
            m_view.fileAnswers.push_back(c.answer);
        } else {
            m_view.folderAnswers.push_back(c.answer ? std::optional(c.answer->front()) : std::nullopt);
        }
        Click(id::kSourceBrowse);
        EXPECT_EQ(m_view.pickerTitles,
                  std::vector<std::string>{c.kind == Kind::Files ? "ファイル選択" : "フォルダ選択"});
        ExpectMembers(c.source, c.folder, c.dest);
        EXPECT_TRUE(m_view.messages.empty());
    }
}

TEST_F(CourseDialogSource, BrowsingTheDestination) {
    struct Case {
        std::optional<std::string> answer;
        std::string dest;
    };
    const Case cases[] = {
        {Path({"backup"}), WithSeparator(Path({"backup"}))},
        {Path({"data", "deep"}), WithSeparator(Path({"data", "deep"}))},
        {std::nullopt, OldFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("cancelled"));
        m_view = FakeCourseDialogView();
        StoreOldCourse(false, false);
        Open();
        m_view.folderAnswers.push_back(c.answer);
        Click(id::kDestBrowse);
        EXPECT_EQ(m_view.pickerTitles, std::vector<std::string>{"フォルダ選択"});
        ExpectMembers(OldSource(), OldFolder(), c.dest);
    }
}

TEST_F(CourseDialogSource, ChoosingASourceKindEmptiesSourceAndDestination) {
    for (const int radio : {id::kFilesRadio, id::kFolderRadio}) {
        SCOPED_TRACE(radio);
        m_view = FakeCourseDialogView();
        StoreOldCourse(false, true);
        Open();
        Click(radio);  // the files radio is already on: still empties both
        ExpectMembers("", OldFolder(), "");
        EXPECT_TRUE(m_view.IsChecked(id::kSameAsSourceCheck));
        EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
        EXPECT_EQ(m_view.IsChecked(id::kFolderRadio), radio == id::kFolderRadio);
    }
}

TEST_F(CourseDialogSource, ClearingTheCheckParksTheDestinationAndSettingItBringsItBack) {
    StoreOldCourse(false, true);
    Open();
    Click(id::kSameAsSourceCheck);
    ExpectMembers(OldSource(), OldFolder(), "");
    EXPECT_TRUE(m_view.Enabled(id::kDestBrowse));

    Click(id::kSameAsSourceCheck);
    ExpectMembers(OldSource(), OldFolder(), OldFolder());
    EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
}

TEST_F(CourseDialogSource, SettingTheCheckFollowsASourceChosenMeanwhile) {
    StoreOldCourse(false, true);
    Open();
    Click(id::kSameAsSourceCheck);
    m_view.fileAnswers.push_back(std::vector{Path({"new", "n.txt"})});
    Click(id::kSourceBrowse);
    ExpectMembers(Path({"new", "n.txt"}), WithSeparator(Path({"new"})), "");
    Click(id::kSameAsSourceCheck);
    ExpectMembers(Path({"new", "n.txt"}), WithSeparator(Path({"new"})), WithSeparator(Path({"new"})));
}

TEST_F(CourseDialogSource, SettingTheCheckWithoutASourceEmptiesTheDestination) {
    StoreInt(key::kSameAsSource, 0);
    StoreText(key::kDestination, OldFolder());
    Open();
    Click(id::kSameAsSourceCheck);
    ExpectMembers("", "", "");
    EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
}

}  // namespace
}  // namespace harukopier::testing
