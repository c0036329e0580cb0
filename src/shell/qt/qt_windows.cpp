#include "shell/qt/qt_windows.h"

#include <utility>

#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/course_dialog.h"
#include "shell/qt/qt_text.h"

namespace harukopier::shell {

app::BoxAnswer QtMessageBoxes::ShowMessageBox(const app::MessageBoxRequest& request) {
    return m_boxes.Message(nullptr, ToQString(request.caption), ToQString(request.text), request.buttons,
                           request.icon);
}

QtModalWindows::QtModalWindows(ModalBoxes& boxes, const platform::Clock& clock, QString caption,
                               std::function<std::filesystem::path()> settingsFile)
    : m_boxes(boxes),
      m_clock(clock),
      m_caption(std::move(caption)),
      m_settingsFile(std::move(settingsFile)) {}

void QtModalWindows::RunCourseDialog(char courseLetter) {
    settings::ProfileStore store(m_settingsFile());
    CourseDialog dialog(store, m_clock, m_boxes, m_caption, std::string(1, courseLetter));
    m_open[courseLetter] = &dialog.window();
    dialog.Exec();
    m_open.erase(courseLetter);
}

void QtModalWindows::RaiseCourseDialog(char courseLetter) {
    if (CourseDialogWindow* window = OpenDialog(courseLetter)) {
        window->raise();
        window->activateWindow();
    }
}

void QtModalWindows::RunVersionBox(std::string_view text) {
    AboutBox box(ToQString(text));
    box.exec();
}

CourseDialogWindow* QtModalWindows::OpenDialog(char courseLetter) const {
    const auto it = m_open.find(courseLetter);
    return it == m_open.end() ? nullptr : it->second.data();
}

}  // namespace harukopier::shell
