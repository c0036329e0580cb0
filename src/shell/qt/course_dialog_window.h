#pragma once
// The course settings dialog as real widgets: one widget per entry of the
// control table, placed by dialog_geometry, mapped to its id for CourseDialog.
// User clicks and tab changes go to CourseDialog; changes that CourseDialog makes through
// the view never come back as clicks. Enter presses the default button (Save),
// Esc and the close box run CourseDialog's cancel handling. A radio group is one tab
// stop (its chosen radio, or its first); the arrow keys choose within it. The
// dialog's message boxes open on top of this window.

#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/qt/modal_boxes.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog_view.h"
#include "ui/interfaces/message_boxes.h"

class QAbstractButton;
class QTabWidget;

namespace harukopier::shell::qt {

class CourseDialogWindow final : public QDialog, public ui::CourseDialogView {
    Q_OBJECT
public:
    // What the window reports: a click on control `id`, a new tab, cancel requests.
    struct Handlers {
        std::function<void(int id)> clicked;
        std::function<void(int index)> tabChanged;
        std::function<void()> cancel;  // Esc and the close box
    };

    // `boxes` shows the dialog's message boxes and pickers.
    explicit CourseDialogWindow(ModalBoxes& boxes, QWidget* parent = nullptr);
    ~CourseDialogWindow() override;

    // Connects the window to the dialog logic; until then user actions do nothing.
    void SetHandlers(Handlers handlers);

    // The widget of control `id` (the first one with that id); nullptr when unknown.
    QWidget* Control(int id) const;

    // CourseDialogView
    void ShowControl(int id, bool shown) override;
    void EnableControl(int id, bool enabled) override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    std::string Text(int id) const override;
    void SetText(int id, std::string_view text) override;
    void ResetList(int id) override;
    void AddListItem(int id, std::string_view item) override;
    std::optional<int> ListSelection(int id) const override;
    void SetListSelection(int id, int index) override;
    void SetFont(int id, std::string_view face, int points) override;
    void AddTab(std::string_view title) override;
    void SelectTab(int index) override;
    void ShowProgramIcon() override;
    std::optional<std::vector<std::string>> PickFiles(std::string_view title) override;
    std::optional<std::string> PickFolder(std::string_view title) override;
    void EndDialog(int result) override;

    // The dialog's questions and messages, over the dialog.
    ui::BoxAnswer ShowMessageBox(const ui::MessageBoxRequest& request) override;

public slots:
    void reject() override;  // Esc and the close box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateControl(const ui::ControlEntry& entry);
    int IdOf(const QWidget* widget) const;
    void MoveInRadioGroup(QAbstractButton* from, bool forward);
    void UpdateRadioTabStops();
    void LayOut();
    void showEvent(QShowEvent* event) override;
    void OnUserClicked(int id);
    void OnUserTabChanged(int index);

    ModalBoxes& m_boxes;
    Handlers m_handlers;
    QFont m_dialogFont;
    std::vector<QWidget*> m_widgets;  // one per control in table order; owned by Qt parenting
    std::map<int, QWidget*> m_byId;   // first widget of each id
    std::map<int, std::vector<QAbstractButton*>> m_radioGroups;  // automatic radio groups
    QTabWidget* m_tabs = nullptr;
};

}  // namespace harukopier::shell::qt
