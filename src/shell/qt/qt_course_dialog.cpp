/*
 * Joins the course window to its logic: the logic writes through the window's view, and the
 * window's handlers call back into the logic. Start runs before the window is shown, on both the
 * modal and the non-modal path.
 */
#include "shell/qt/qt_course_dialog.h"

#include <utility>

#include "app/guarded_call.h"
#include "shell/qt/qt_text.h"

namespace harukopier::shell::qt {

// The window must be declared before the logic, which takes its view during construction; in
// reverse order, the logic is then destroyed first.
QtCourseDialog::QtCourseDialog(settings::ProfileStore& store, const platform::Clock& clock, ModalBoxes& boxes,
                               const QString& caption, std::string letter, QWidget* parent)
    : m_window(std::make_unique<CourseDialogWindow>(boxes, parent)),
      m_logic(std::make_unique<ui::CourseDialog>(store, clock, m_window->view(), std::move(letter),
                                                 ToUtf8(caption))) {
    ui::CourseDialog& logic = *m_logic;
    m_window->SetHandlers({
        .clicked = [&logic](int id) { logic.OnControlClicked(id); },
        .tabChanged = [&logic](int index) { logic.OnTabChanged(index); },
        .cancel = [&logic] { logic.OnCancel(); },
    });
}

QtCourseDialog::~QtCourseDialog() {
    // The window outlives no handler call: disconnect before the logic goes.
    m_window->SetHandlers({});
}

int QtCourseDialog::Exec() {
    app::GuardCall("コースの設定画面", [this] { m_logic->Start(); });
    return m_window->exec();
}

void QtCourseDialog::Open() {
    app::GuardCall("コースの設定画面", [this] { m_logic->Start(); });
    m_window->show();
}

}  // namespace harukopier::shell::qt
