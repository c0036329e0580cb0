/*
 * Runs a real course dialog against a fake view, so a test acts through clicks and tab choices and
 * then compares the view's state, the dialog's members and the settings file. The store helpers
 * write straight to one fixed section, normally before Open, which builds the dialog over the
 * shared store, clock and view and starts it. Click, Tab and dialog() dereference the dialog, so
 * Open must come first.
 */
#pragma once
// A course settings dialog over the in-memory view and a real settings file in a
// temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "fakes/fake_clock.h"
#include "fakes/fake_course_dialog_view.h"
#include "fakes/test_support.h"
#include "platform/path_text.h"
#include "settings/profile_store.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog.h"

namespace harukopier::testing {

namespace id = ui::id;

class CourseDialogTest : public ::testing::Test {
protected:
    static constexpr std::string_view kSection = "KobexProf A";
    static constexpr std::string_view kCaption = "Harukopier";

    // Opening again replaces the dialog but resets neither m_view nor m_store. A test that opens
    // twice assigns a new view itself, and the keys it stored earlier are still there.
    ui::CourseDialog& Open(std::string course = "A") {
        m_dialog = std::make_unique<ui::CourseDialog>(m_store, m_clock, m_view, std::move(course),
                                                      std::string(kCaption));
        m_dialog->Start();
        return *m_dialog;
    }
    ui::CourseDialog& dialog() { return *m_dialog; }

    void StoreInt(std::string_view key, int value) { ASSERT_TRUE(m_store.SetInt(kSection, key, value).ok()); }
    void StoreText(std::string_view key, std::string_view value) {
        ASSERT_TRUE(m_store.SetString(kSection, key, value).ok());
    }
    std::string StoredText(std::string_view key) const {
        return m_store.GetString(kSection, key, "<absent>");
    }

    void Click(int id) { m_view.Click(*m_dialog, id); }
    void Tab(int index) { m_view.ChooseTab(*m_dialog, index); }

    // Answers the save question with Yes.
    void SaveWithYes() {
        m_view.answers.push_back(ui::BoxAnswer::Yes);
        Click(id::kSaveButton);
    }

    // An absolute path from the file-system root, with the platform's separator:
    // Path({"data", "a.txt"}) is C:\data\a.txt on Windows and /data/a.txt on Linux.
    static std::string Path(std::initializer_list<std::string_view> parts) {
        std::string path = Root();
        for (const std::string_view part : parts) {
            // The root already ends in a separator, so the first part must not add a second one.
            if (path.back() != platform::kPathSeparator) {
                path += platform::kPathSeparator;
            }
            path += part;
        }
        return path;
    }
    static std::string Root() {
        return platform::Utf8FromPath(std::filesystem::temp_directory_path().root_path());
    }
    static std::string WithSeparator(std::string path) { return path + platform::kPathSeparator; }

    std::filesystem::path SettingsFile() const { return m_dir / "Harukopier.INI"; }

    // Must stay above m_store, whose initializer builds its path from this folder.
    TempDir m_dir;
    settings::ProfileStore m_store{m_dir / "Harukopier.INI"};
    FakeClock m_clock;
    FakeCourseDialogView m_view;
    // Declared last, so it is destroyed first, while the store, clock and view handed to it still
    // exist.
    std::unique_ptr<ui::CourseDialog> m_dialog;
};

}  // namespace harukopier::testing
