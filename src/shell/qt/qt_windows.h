#pragma once
// The main window's modal windows and message boxes on a desktop: the course
// settings dialog (real widgets over CourseDialog), the version box, and QMessageBox.

#include <QPointer>
#include <QString>
#include <map>
#include <string>

#include "app/front_end.h"
#include "platform/clock.h"
#include "shell/qt/course_dialog_window.h"
#include "shell/qt/modal_boxes.h"

namespace harukopier::shell::qt {

class QtMessageBoxes final : public app::MessageBoxes {
public:
    explicit QtMessageBoxes(ModalBoxes& boxes) : m_boxes(boxes) {}
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest& request) override;

private:
    ModalBoxes& m_boxes;
};

class QtModalWindows final : public app::ModalWindows {
public:
    QtModalWindows(ModalBoxes& boxes, const platform::Clock& clock, QString caption);

    void RunCourseDialog(char courseLetter, settings::ProfileStore& store,
                         app::ModalBoxWatch& watch) override;
    void RaiseCourseDialog(char courseLetter) override;
    void RunVersionBox(std::string_view text) override;

    // The open dialog of a course (tests); nullptr when none is open.
    CourseDialogWindow* OpenDialog(char courseLetter) const;

private:
    ModalBoxes& m_boxes;
    const platform::Clock& m_clock;
    QString m_caption;
    std::map<char, QPointer<CourseDialogWindow>> m_open;
};

}  // namespace harukopier::shell::qt
