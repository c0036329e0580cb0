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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/qt/modal_boxes.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog_view.h"

class QAbstractButton;
class QTabWidget;

namespace harukopier::shell::qt {

class CourseDialogWindow final : public QDialog {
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

    // The window as CourseDialog's view.
    ui::CourseDialogView& view();

public slots:
    void reject() override;  // Esc and the close box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;  // in the .cpp

    QWidget* CreateControl(const ui::ControlEntry& entry);
    int IdOf(const QWidget* widget) const;
    void MoveInRadioGroup(QAbstractButton* from, bool forward);
    void UpdateRadioTabStops();
    void LayOut();
    void showEvent(QShowEvent* event) override;
    void OnUserClicked(int id);
    void OnUserTabChanged(int index);

    ModalBoxes& m_boxes;
    std::unique_ptr<View> m_view;
    Handlers m_handlers;
    QFont m_dialogFont;
    std::vector<QWidget*> m_widgets;  // one per control in table order; owned by Qt parenting
    std::map<int, QWidget*> m_byId;   // first widget of each id
    std::map<int, std::vector<QAbstractButton*>> m_radioGroups;  // automatic radio groups
    QTabWidget* m_tabs = nullptr;
};

}  // namespace harukopier::shell::qt
