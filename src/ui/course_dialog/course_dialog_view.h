#pragma once
// What the course settings dialog's logic (CourseDialog) asks of a front end.
//
// Controls are addressed by the ids of control_table.h; the front end builds one
// widget per entry of the control table and maps each id to it (-1 is the source
// label). Changes made through this interface never report back as user actions:
// the front end calls CourseDialog's handlers only for the user's own clicks and tab
// changes, after automatic check boxes and radio buttons have changed their state.
// The dialog's questions and messages are the view's too: it shows each box over
// the dialog (ShowMessageBox, of MessageBoxes).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/interfaces/message_boxes.h"

namespace harukopier::ui {

class CourseDialogView : public MessageBoxes {
public:
    virtual ~CourseDialogView() = default;

    virtual void ShowControl(int id, bool shown) = 0;
    virtual void EnableControl(int id, bool enabled) = 0;

    // Check boxes and radio buttons.
    virtual bool IsChecked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;

    // Edits (the whole text; lines are separated by CR LF).
    virtual std::string Text(int id) const = 0;
    virtual void SetText(int id, std::string_view text) = 0;

    // Drop-down lists: items are appended in order, never sorted.
    virtual void ResetList(int id) = 0;  // no items, no selection
    virtual void AddListItem(int id, std::string_view item) = 0;
    virtual std::optional<int> ListSelection(int id) const = 0;
    virtual void SetListSelection(int id, int index) = 0;

    virtual void SetFont(int id, std::string_view face, int points) = 0;

    // The tab control (id 1010).
    virtual void AddTab(std::string_view title) = 0;
    virtual void SelectTab(int index) = 0;

    // Shows the program's icon in the dialog's title bar (large and small).
    virtual void ShowProgramIcon() = 0;

    // Modal pickers. Files: the full path of every chosen file, in the picker's
    // order, any number of them; nullopt when cancelled. Folder: the chosen
    // folder's path (no trailing separator except at a root); nullopt when
    // cancelled or when the choice is not a file-system folder.
    virtual std::optional<std::vector<std::string>> PickFiles(std::string_view title) = 0;
    virtual std::optional<std::string> PickFolder(std::string_view title) = 0;

    // Ends the modal run with kIdOk or kIdCancel.
    virtual void EndDialog(int result) = 0;
};

}  // namespace harukopier::ui
