#pragma once
// An in-memory course settings dialog: every control of the control table with
// its shown, enabled, checked, text, items and selection state, and scripted
// answers for the pickers and for the message boxes (which, as a real window
// does, it shows on top of itself). The user-action helpers behave like
// real widgets: automatic check boxes toggle and radio buttons clear their group
// before the dialog's handler runs, and only a shown, enabled control can be clicked.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/scripted_answers.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/course_dialog_view.h"
#include "ui/interfaces/message_boxes.h"

namespace harukopier::testing {

class FakeCourseDialogView final : public ui::CourseDialogView {
public:
    struct Control {
        bool shown = true;  // controls are created visible and enabled, unchecked and empty
        bool enabled = true;
        bool checked = false;
        std::string text;
        std::vector<std::string> items;
        std::optional<int> selection;
        std::string fontFace;
        int fontPoints = 0;
    };

    FakeCourseDialogView() {
        for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
            m_controls.try_emplace(entry.id);
        }
    }

    // ---- CourseDialogView ----
    void ShowControl(int id, bool shown) override { At(id).shown = shown; }
    void EnableControl(int id, bool enabled) override { At(id).enabled = enabled; }
    bool IsChecked(int id) const override { return At(id).checked; }
    void SetChecked(int id, bool checked) override { At(id).checked = checked; }
    std::string Text(int id) const override { return textReadBack ? textReadBack(At(id).text) : At(id).text; }
    void SetText(int id, std::string_view text) override { At(id).text = std::string(text); }
    void ResetList(int id) override {
        At(id).items.clear();
        At(id).selection.reset();
    }
    void AddListItem(int id, std::string_view item) override { At(id).items.emplace_back(item); }
    std::optional<int> ListSelection(int id) const override { return At(id).selection; }
    void SetListSelection(int id, int index) override {
        Control& control = At(id);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<int>(control.items.size())) << "list " << id;
        control.selection = index;
    }
    void SetFont(int id, std::string_view face, int points) override {
        At(id).fontFace = std::string(face);
        At(id).fontPoints = points;
    }
    void AddTab(std::string_view title) override { tabs.emplace_back(title); }
    void SelectTab(int index) override { selectedTab = index; }
    void ShowProgramIcon() override { programIconShown = true; }

    std::optional<std::vector<std::string>> PickFiles(std::string_view title) override {
        pickerTitles.emplace_back(title);
        if (fileAnswers.empty()) {
            ADD_FAILURE() << "file picker opened without a scripted answer";
            return std::nullopt;
        }
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> PickFolder(std::string_view title) override {
        pickerTitles.emplace_back(title);
        if (folderAnswers.empty()) {
            ADD_FAILURE() << "folder picker opened without a scripted answer";
            return std::nullopt;
        }
        auto answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    void EndDialog(int result) override {
        EXPECT_FALSE(endResult.has_value()) << "dialog ended twice";
        endResult = result;
    }

    // ---- Message boxes ----
    ui::BoxAnswer ShowMessageBox(const ui::MessageBoxRequest& request) override {
        messages.push_back(request);
        if (request.buttons == ui::BoxButtons::Ok) {
            return ui::BoxAnswer::Ok;
        }
        if (answers.empty()) {
            ADD_FAILURE() << "question without a scripted answer: " << request.text;
        }
        return TakeAnswer(answers, ui::BoxAnswer::No);
    }

    // ---- the user's actions ----
    // Clicks a control as a user would; false (and a test failure) when the
    // control is hidden or disabled.
    bool Click(ui::CourseDialog& dialog, int id) {
        Control& control = At(id);
        if (!control.shown || !control.enabled) {
            ADD_FAILURE() << "control " << id << " cannot be clicked (shown " << control.shown << ", enabled "
                          << control.enabled << ")";
            return false;
        }
        const ui::ControlEntry* entry = ui::FindControl(id);
        if (entry->kind == ui::ControlKind::CheckBox) {
            control.checked = !control.checked;
        } else if (entry->kind == ui::ControlKind::RadioButton) {
            for (const ui::ControlEntry& other : ui::CourseDialogControls()) {
                if (other.radioGroup == entry->radioGroup) {
                    At(other.id).checked = false;
                }
            }
            control.checked = true;
        }
        dialog.OnControlClicked(id);
        return true;
    }

    void ChooseTab(ui::CourseDialog& dialog, int index) {
        selectedTab = index;
        dialog.OnTabChanged(index);
    }

    // Chooses the list item with exactly this text (lists report no handler).
    void ChooseItem(int id, std::string_view item) {
        Control& control = At(id);
        EXPECT_TRUE(control.shown && control.enabled) << "list " << id << " cannot be used";
        for (std::size_t i = 0; i < control.items.size(); ++i) {
            if (control.items[i] == item) {
                control.selection = static_cast<int>(i);
                return;
            }
        }
        ADD_FAILURE() << "list " << id << " has no item " << item;
    }

    // ---- inspection ----
    const Control& control(int id) const { return At(id); }
    bool Shown(int id) const { return At(id).shown; }
    bool Enabled(int id) const { return At(id).enabled; }
    // The selected item's text, or "" without a selection.
    std::string SelectedItem(int id) const {
        const Control& control = At(id);
        return control.selection ? control.items.at(static_cast<std::size_t>(*control.selection))
                                 : std::string();
    }

    // How a control hands its text back; unset: exactly as it was set. Real text
    // widgets may change it on the way (a no-break space comes back as a space).
    std::function<std::string(const std::string&)> textReadBack;

    std::vector<std::string> tabs;
    int selectedTab = -1;
    bool programIconShown = false;
    std::deque<std::optional<std::vector<std::string>>> fileAnswers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::vector<std::string> pickerTitles;
    std::deque<ui::BoxAnswer> answers;  // for Yes/No boxes, in order
    std::vector<ui::MessageBoxRequest> messages;
    std::optional<int> endResult;

private:
    Control& At(int id) {
        auto it = m_controls.find(id);
        if (it == m_controls.end()) {
            ADD_FAILURE() << "no control with id " << id;
            return m_unknown;
        }
        return it->second;
    }
    const Control& At(int id) const {
        const auto it = m_controls.find(id);
        if (it == m_controls.end()) {
            ADD_FAILURE() << "no control with id " << id;
            return m_unknown;
        }
        return it->second;
    }

    std::map<int, Control> m_controls;
    Control m_unknown;
};

}  // namespace harukopier::testing
