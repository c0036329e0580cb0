#pragma once
// One course settings dialog: the real window wired to CourseDialog. The tray's course
// command runs it modally with Exec(); tests and the screenshot tool Open() it
// and drive its widgets.

#include <QWidget>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "settings/profile_store.h"
#include "shell/qt/course_dialog_window.h"
#include "shell/qt/modal_boxes.h"
#include "ui/course_dialog/course_dialog.h"

namespace harukopier::shell::qt {

class QtCourseDialog {
public:
    // `letter` is "A" .. "G"; `caption` captions its message boxes.
    QtCourseDialog(settings::ProfileStore& store, const platform::Clock& clock, ModalBoxes& boxes,
                   const QString& caption, std::string letter, QWidget* parent = nullptr);
    ~QtCourseDialog();
    QtCourseDialog(const QtCourseDialog&) = delete;
    QtCourseDialog& operator=(const QtCourseDialog&) = delete;

    // Loads the course and runs the dialog modally; ui::kIdOk after a save,
    // ui::kIdCancel after a confirmed cancel.
    int Exec();

    // Loads the course and shows the dialog without waiting (tests, screenshots).
    void Open();

    CourseDialogWindow& window() { return *m_window; }
    ui::CourseDialog& logic() { return *m_logic; }

private:
    std::unique_ptr<CourseDialogWindow> m_window;
    std::unique_ptr<ui::CourseDialog> m_logic;
};

}  // namespace harukopier::shell::qt
