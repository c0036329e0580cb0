/*
 * Runs the course dialog, the version box and plain message boxes, each call returning once its
 * window has closed. While a course dialog runs, its window is listed in m_open under the course
 * letter, so that a call arriving through the dialog's own event loop can find and raise it. Boxes
 * opened from that dialog pass through a wrapper that reports them to the caller's watch; those of
 * QtMessageBoxes go straight to the shared ModalBoxes.
 */
#include "shell/qt/qt_windows.h"

#include <utility>

#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/qt_course_dialog.h"
#include "shell/qt/qt_text.h"

namespace harukopier::shell::qt {

namespace {

// The course dialog's boxes and pickers, each announced to the main window while open.
class WatchedModalBoxes final : public ModalBoxes {
public:
    WatchedModalBoxes(ModalBoxes& boxes, app::ModalBoxWatch& watch) : m_boxes(boxes), m_watch(watch) {}

    BoxAnswer Message(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                      BoxIcon icon) override {
        // The scope object lives until the function returns, so it spans the whole blocking call
        // and also ends if that call throws.
        const app::OpenBoxScope open(m_watch);
        return m_boxes.Message(parent, caption, text, buttons, icon);
    }
    std::optional<QStringList> PickFiles(QWidget* parent, const QString& title) override {
        const app::OpenBoxScope open(m_watch);
        return m_boxes.PickFiles(parent, title);
    }
    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override {
        const app::OpenBoxScope open(m_watch);
        return m_boxes.PickFolder(parent, title);
    }

private:
    ModalBoxes& m_boxes;
    app::ModalBoxWatch& m_watch;
};

}  // namespace

app::BoxAnswer QtMessageBoxes::ShowMessageBox(const app::MessageBoxRequest& request) {
    return m_boxes.Message(nullptr, ToQString(request.caption), ToQString(request.text), request.buttons,
                           request.icon);
}

QtModalWindows::QtModalWindows(ModalBoxes& boxes, const platform::Clock& clock, QString caption)
    : m_boxes(boxes), m_clock(clock), m_caption(std::move(caption)) {}

void QtModalWindows::RunCourseDialog(char courseLetter, settings::ProfileStore& store,
                                     app::ModalBoxWatch& watch) {
    // Declared before the dialog and therefore destroyed after it: the dialog is handed this
    // wrapper and must not outlive it.
    WatchedModalBoxes boxes(m_boxes, watch);
    QtCourseDialog dialog(store, m_clock, boxes, m_caption, std::string(1, courseLetter));
    // Listed before Exec, which blocks until the dialog ends; any later and RaiseCourseDialog
    // would find nothing to raise.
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
    // The QPointer becomes null when its window is destroyed, so an entry left behind by an
    // exception from Exec also reads as no dialog.
    return it == m_open.end() ? nullptr : it->second.data();
}

}  // namespace harukopier::shell::qt
