// Choosing the source and the destination, and the same-as-source check.
// Paths use the platform's separator, so the cases hold on Linux and Windows.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "course_dialog_fixture.h"
#include "settings/keys.h"

namespace harukopier::testing {
namespace {

namespace key = settings::key;

// Starting point for the source and destination tests. StoreOldCourse has to run before Open,
// because the dialog takes its values from the store when it opens. ExpectMembers then compares
// the dialog's own values with the fields on screen, so updating one without the other fails. The
// source folder is checked in the dialog alone.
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
    // Folders are held with a trailing separator, so expected values need it too.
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
        // An empty optional stands for a cancelled picker.
        std::optional<std::vector<std::string>> answer;  // a folder answer is its single element
        std::string source, folder, dest;
    };
    const std::string a = Path({"data", "a.txt"});
    const std::string b = Path({"data", "b.txt"});
    const std::string data = WithSeparator(Path({"data"}));
    const std::string docs = Path({"data", "docs"});
    // Several files are held as one text joined by CR LF, and the source folder is the folder they
    // lie in. For a folder it is the parent: data/docs gives data/. The root has no parent and
    // gives itself. The destination takes the source folder when same-as-source is on and
    // otherwise keeps the old one.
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
        // StoreOldCourse has just set the files radio for this case. Clearing it leaves both
        // radios off, a state that must lead to the folder picker.
        if (c.kind == Kind::Neither) {
            StoreInt(key::kSourceIsFiles, 0);
        }
        Open();
        // Only the queue of the expected picker is filled, and the title checked below tells which
        // picker really ran.
        if (c.kind == Kind::Files) {
            m_view.fileAnswers.push_back(c.answer);
        } else {
            m_view.folderAnswers.push_back(c.answer ? std::optional(c.answer->front()) : std::nullopt);
        }
        Click(id::kSourceBrowse);
        EXPECT_EQ(m_view.pickerTitles,
                  std::vector<std::string>{c.kind == Kind::Files ? "ファイル選択" : "フォルダ選択"});
        // For the cancelled cases the expected values are the old ones, so cancelling must leave
        // source, folder and destination as they were.
        ExpectMembers(c.source, c.folder, c.dest);
        EXPECT_TRUE(m_view.messages.empty());
    }
}

// A picked folder gets the trailing separator, backup becoming backup/, while the source and its
// folder stay put. Same-as-source is stored as off, since the browse button is disabled while it
// is on.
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
        // The source folder keeps its old value although the source itself is now empty. The
        // destination is emptied even though same-as-source stays on, so it does not fall back to
        // that folder.
        ExpectMembers("", OldFolder(), "");
        EXPECT_TRUE(m_view.IsChecked(id::kSameAsSourceCheck));
        EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
        EXPECT_EQ(m_view.IsChecked(id::kFolderRadio), radio == id::kFolderRadio);
    }
}

TEST_F(CourseDialogSource, ClearingTheCheckParksTheDestinationAndSettingItBringsItBack) {
    StoreOldCourse(false, true);
    Open();
    // Off: the destination is emptied and its browse button becomes usable, so the user can choose
    // one.
    Click(id::kSameAsSourceCheck);
    ExpectMembers(OldSource(), OldFolder(), "");
    EXPECT_TRUE(m_view.Enabled(id::kDestBrowse));

    Click(id::kSameAsSourceCheck);
    // The destination returns as the source folder. Here that equals the old destination; the next
    // test tells the two apart.
    ExpectMembers(OldSource(), OldFolder(), OldFolder());
    EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
}

// The source changes from old/ to new/ while the check is off. Setting the check again must give
// new/, so the destination is taken from the current source folder and not from the value held
// before the check was cleared.
TEST_F(CourseDialogSource, SettingTheCheckFollowsASourceChosenMeanwhile) {
    StoreOldCourse(false, true);
    Open();
    Click(id::kSameAsSourceCheck);
    m_view.fileAnswers.push_back(std::vector{Path({"new", "n.txt"})});
    Click(id::kSourceBrowse);
    // While the check is off, a new source updates the source folder but leaves the destination
    // empty.
    ExpectMembers(Path({"new", "n.txt"}), WithSeparator(Path({"new"})), "");
    Click(id::kSameAsSourceCheck);
    ExpectMembers(Path({"new", "n.txt"}), WithSeparator(Path({"new"})), WithSeparator(Path({"new"})));
}

// With no source there is no folder to follow, so the stored destination is replaced by an empty
// one instead of being kept.
TEST_F(CourseDialogSource, SettingTheCheckWithoutASourceEmptiesTheDestination) {
    StoreInt(key::kSameAsSource, 0);
    StoreText(key::kDestination, OldFolder());
    Open();
    Click(id::kSameAsSourceCheck);
    ExpectMembers("", "", "");
    EXPECT_FALSE(m_view.Enabled(id::kDestBrowse));
}

// A text widget that hands its text back changed, as Qt's plain-text edit does:
// a no-break space comes back as a space, a lone CR as a line break.
std::string ReadBackLikeATextWidget(const std::string& shown) {
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // C2 A0 is the no-break space in UTF-8. At the last byte compare() looks at just the one
        // that is left, which cannot match, so the end of the text needs no special case.
        if (shown.compare(i, 2, "\xC2\xA0") == 0) {
            text += ' ';
            // Skips the second byte of the pair; the loop steps over the first.
            ++i;
        } else if (shown[i] == '\r' && (i + 1 == shown.size() || shown[i + 1] != '\n')) {
            // Turns "a\rb" into "a\r\nb". A CR already followed by LF is copied unchanged below,
            // so the separators between chosen files survive the round trip.
            text += "\r\n";
        } else {
            text += shown[i];
        }
    }
    return text;
}

// The paths chosen in the pickers are what is saved, whatever the fields hand back.
TEST_F(CourseDialogSource, WhatIsSavedIsWhatWasChosenNotWhatTheFieldsHandBack) {
    const std::string nbsp = "\xC2\xA0";
    // The no-break space sits in the folder name as well as the file name, so the derived folder
    // is tested along with the path itself.
    const std::string a = Path({"data" + nbsp + "x", "a" + nbsp + "1.txt"});
    const std::string b = Path({"data" + nbsp + "x", "b.txt"});
    const std::string dest = Path({"backup" + nbsp + "disk"});
    // Set before Open, so it is in force from the first time the dialog reads its fields back.
    m_view.textReadBack = ReadBackLikeATextWidget;
    Open();
    m_view.fileAnswers.push_back(std::vector{a, b});
    Click(id::kSourceBrowse);
    Click(id::kSameAsSourceCheck);  // off: a destination of its own
    m_view.folderAnswers.push_back(dest);
    Click(id::kDestBrowse);
    Tab(1);
    Click(id::kIntervalCheck);  // store exchanges on the way
    // The interval check above provides the trigger; without it this click would be refused and
    // the check cleared.
    Click(id::kTimerStartCheck);
    EXPECT_TRUE(m_view.IsChecked(id::kTimerStartCheck));
    SaveWithYes();
    EXPECT_EQ(m_view.endResult, ui::kIdOk);
    EXPECT_EQ(StoredText(key::kSource), a + "????" + b);
    EXPECT_EQ(StoredText(key::kDestination), WithSeparator(dest));
    EXPECT_EQ(m_dialog->source(), a + "\r\n" + b);
    EXPECT_EQ(m_dialog->dest(), WithSeparator(dest));
    EXPECT_EQ(m_dialog->course(), "A");

    // Following the source again: the folder of the chosen file, exactly.
    m_view = FakeCourseDialogView();
    m_view.textReadBack = ReadBackLikeATextWidget;
    Open();
    m_view.fileAnswers.push_back(std::vector{a});
    Click(id::kSourceBrowse);
    // The first save stored the check as off. If it were on here, the next click would clear it
    // and the folder of the source would not be followed.
    ASSERT_FALSE(m_view.IsChecked(id::kSameAsSourceCheck));
    Click(id::kSameAsSourceCheck);  // on: a store exchange, then the folder of the source
    SaveWithYes();
    EXPECT_EQ(StoredText(key::kSource), a);
    EXPECT_EQ(StoredText(key::kDestination), WithSeparator(Path({"data" + nbsp + "x"})));
}

// A name the settings file could not give back exactly is refused when it is
// picked, with a box that names it; nothing changes.
TEST_F(CourseDialogSource, NamesTheSettingsFileCannotHoldAreRefusedWhenPicked) {
    enum class Picker { Files, Folder, Dest };
    struct Case {
        std::string name;
        Picker picker;
        std::vector<std::string> chosen;
        // The box shows each line break character as its own arrow, so "da\r\nta" appears as
        // "da↵↵ta".
        std::string refused;  // the path the box names; empty: accepted
        std::string reason;
    };
    const std::string lineBreak = "名前に改行が含まれています。";
    const std::string question =
        "ファイルの名前に「?」が含まれています。「?」は複数のファイルの区切りに使われます。";
    const std::string blank = "名前の先頭か末尾に空白があります。";
    const std::string ok = Path({"data", "ok.txt"});
    const Case cases[] = {
        {"file with a CR", Picker::Files, {Path({"data", "a\rb.txt"})}, Path({"data", "a↵b.txt"}), lineBreak},
        {"second file with a LF",
         Picker::Files,
         {ok, Path({"data", "a\nb"})},
         Path({"data", "a↵b"}),
         lineBreak},
        {"file with a question mark",
         Picker::Files,
         {ok, Path({"data", "why?.txt"})},
         Path({"data", "why?.txt"}),
         question},
        {"file ending with a blank",
         Picker::Files,
         {Path({"data", "a.txt "}), ok},
         Path({"data", "a.txt "}),
         blank},
        {"file ending with a tab",
         Picker::Files,
         {Path({"data", "a.txt\t"})},
         Path({"data", "a.txt\t"}),
         blank},
        {"file with inner blanks", Picker::Files, {Path({"my data", " a b.txt"})}, "", ""},
        {"folder ending with a blank",
         Picker::Folder,
         {Path({"data", "docs "})},
         Path({"data", "docs "}),
         blank},
        {"folder with a line break", Picker::Folder, {Path({"da\r\nta"})}, Path({"da↵↵ta"}), lineBreak},
        {"folder with a question mark", Picker::Folder, {Path({"data", "why?"})}, "", ""},
        {"destination with a line break", Picker::Dest, {Path({"usb\n"})}, Path({"usb↵"}), lineBreak},
        {"destination ending with a blank", Picker::Dest, {Path({"usb "})}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view = FakeCourseDialogView();
        StoreInt(key::kSourceIsFiles, c.picker == Picker::Folder ? 0 : 1);
        StoreInt(key::kSourceIsFolder, c.picker == Picker::Folder ? 1 : 0);
        // The destination button works only with same-as-source off, so the destination cases
        // clear it.
        StoreInt(key::kSameAsSource, c.picker == Picker::Dest ? 0 : 1);
        StoreText(key::kSource, Path({"old", "x.txt"}));
        StoreText(key::kDestination, WithSeparator(Path({"old"})));
        Open();
        if (c.picker == Picker::Files) {
            m_view.fileAnswers.push_back(c.chosen);
            Click(id::kSourceBrowse);
        } else {
            m_view.folderAnswers.push_back(c.chosen.front());
            // The folder queue serves both the source folder and the destination; the button
            // clicked decides which one is meant.
            Click(c.picker == Picker::Dest ? id::kDestBrowse : id::kSourceBrowse);
        }
        if (c.refused.empty()) {
            EXPECT_TRUE(m_view.messages.empty());
            continue;
        }
        ASSERT_EQ(m_view.messages.size(), 1U);
        EXPECT_EQ(m_view.messages[0].text,
                  "この場所は設定ファイルにそのまま保存できないため、選べません。\n「" + c.refused + "」\n" +
                      c.reason);
        EXPECT_EQ(m_view.messages[0].buttons, ui::BoxButtons::Ok);
        // After a refusal the old source, folder and destination must still be in place, both in
        // the dialog and in its fields.
        ExpectMembers(Path({"old", "x.txt"}), WithSeparator(Path({"old"})), WithSeparator(Path({"old"})));
    }
}

}  // namespace
}  // namespace harukopier::testing
