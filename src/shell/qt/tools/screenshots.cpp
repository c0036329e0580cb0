// Renders what a user sees into PNG files, for the README: the course dialog's
// three pages, the tray menu and the version box. Run under a real X server
// (Xvfb) with a Japanese font installed: scripts/screenshots does both.
//
//   harukopier_screenshots <output folder>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/tray_menu.h"
#include "app/version.h"
#include "platform/clock.h"
#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/modal_boxes.h"
#include "shell/qt/qt_course_dialog.h"
#include "shell/qt/qt_modal_boxes.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/qt_tray.h"
#include "ui/course_dialog/control_table.h"

namespace {

using harukopier::shell::qt::ToUtf8;

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
    QApplication::processEvents();
    const QString file = folder.filePath(name);
    if (!widget.grab().save(file, "PNG")) {
        (void)std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    (void)std::printf("%s\n", qPrintable(file));
    return true;
}

// Stands in for the user at the boxes: answers every question with Yes and
// picks the prepared paths.
class SampleUser final : public harukopier::shell::qt::ModalBoxes {
public:
    harukopier::shell::qt::BoxAnswer Message(QWidget* /*parent*/, const QString& /*caption*/,
                                             const QString& text, harukopier::shell::qt::BoxButtons buttons,
                                             harukopier::shell::qt::BoxIcon /*icon*/) override {
        if (buttons == harukopier::shell::qt::BoxButtons::Ok) {
            // Only a refusal shows an OK box: the sample would not be what it claims.
            (void)std::fprintf(stderr, "sample course refused: %s\n", qPrintable(text));
            refused = true;
            return harukopier::shell::qt::BoxAnswer::Ok;
        }
        return harukopier::shell::qt::BoxAnswer::Yes;
    }
    std::optional<QStringList> PickFiles(QWidget* /*parent*/, const QString& /*title*/) override {
        return QStringList{std::exchange(nextPath, QString())};
    }
    std::optional<QString> PickFolder(QWidget* /*parent*/, const QString& /*title*/) override {
        return std::exchange(nextPath, QString());
    }

    QString nextPath;
    bool refused = false;
};

// Sets a course up through the dialog, as a user does, so the sample holds only
// states the dialog's own rules produce. `steps` clicks and chooses.
bool SetUpCourse(harukopier::settings::ProfileStore& store, const std::string& letter,
                 const std::function<void(harukopier::shell::qt::CourseDialogWindow&, SampleUser&)>& steps) {
    const harukopier::platform::SystemClock clock;
    SampleUser user;
    harukopier::shell::qt::QtCourseDialog dialog(store, clock, user, QStringLiteral("Harukopier"), letter);
    dialog.Open();
    steps(dialog.window(), user);
    const bool saved = dialog.window().result() == harukopier::ui::kIdOk && !dialog.window().isVisible();
    if (!saved || user.refused) {
        (void)std::fprintf(stderr, "cannot set up the sample course %s\n", letter.c_str());
    }
    return saved && !user.refused;
}

void Click(harukopier::shell::qt::CourseDialogWindow& window, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(window.Control(id))) {
        button->click();
    }
}

void Choose(harukopier::shell::qt::CourseDialogWindow& window, int id, const QString& item) {
    if (auto* list = qobject_cast<QComboBox*>(window.Control(id))) {
        list->setCurrentIndex(list->findText(item));
    }
}

void ShowPage(harukopier::shell::qt::CourseDialogWindow& window, int page) {
    if (auto* tabs = qobject_cast<QTabWidget*>(window.Control(harukopier::ui::id::kTabControl))) {
        tabs->setCurrentIndex(page);
    }
}

// Course A: a folder backed up to a disk of its own at start-up and every
// Saturday at 18:00, keeping ten copies within 100 gigabytes. Course C: one
// file, at start-up.
bool SetUpSampleCourses(harukopier::settings::ProfileStore& store) {
    namespace id = harukopier::ui::id;
    using Window = harukopier::shell::qt::CourseDialogWindow;
    const bool a = SetUpCourse(store, "A", [](Window& window, SampleUser& user) {
        Click(window, id::kFolderRadio);
        user.nextPath = QStringLiteral("/home/haruko/文書/見積書");
        Click(window, id::kSourceBrowse);
        Click(window, id::kSameAsSourceCheck);
        user.nextPath = QStringLiteral("/media/haruko/バックアップ");
        Click(window, id::kDestBrowse);
        ShowPage(window, 1);
        Click(window, id::kStartupCheck);
        Click(window, id::kDayCheck);
        Click(window, id::kWeeklyRadio);
        Choose(window, id::kWeekdayList, QStringLiteral("土"));
        Choose(window, id::kHourList, QStringLiteral("18:00"));
        ShowPage(window, 2);
        Click(window, id::kCountLimitCheck);
        Choose(window, id::kCountList, QStringLiteral("10"));
        Click(window, id::kCapacityLimitCheck);
        Choose(window, id::kCapacityList, QStringLiteral("100"));
        Click(window, id::kTimerStartCheck);
        Click(window, id::kSaveButton);
    });
    const bool c = SetUpCourse(store, "C", [](Window& window, SampleUser& user) {
        user.nextPath = QStringLiteral("/home/haruko/家計簿.ods");
        Click(window, id::kSourceBrowse);
        ShowPage(window, 1);
        Click(window, id::kStartupCheck);
        Click(window, id::kTimerStartCheck);
        Click(window, id::kSaveButton);
    });
    return a && c;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        (void)std::fprintf(stderr, "usage: harukopier_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir settingsFolder;
    harukopier::settings::ProfileStore store(
        std::filesystem::path(ToUtf8(settingsFolder.filePath(QStringLiteral("Harukopier.INI")))));
    if (!SetUpSampleCourses(store)) {
        return 1;
    }

    harukopier::platform::SystemClock clock;
    harukopier::shell::qt::QtModalBoxes boxes;
    harukopier::shell::qt::QtCourseDialog dialog(store, clock, boxes, QStringLiteral("Harukopier"), "A");
    dialog.Open();
    auto* tabs = qobject_cast<QTabWidget*>(dialog.window().Control(harukopier::ui::id::kTabControl));
    bool ok = true;
    const char* names[] = {"dialog-input-output.png", "dialog-timing.png", "dialog-history.png"};
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);  // as a user's click: CourseDialog switches the page
        ok = Save(dialog.window(), out, QString::fromLatin1(names[page])) && ok;
    }
    dialog.window().hide();

    // The tray menu as a right click opens it: courses A and C active.
    const std::unique_ptr<QMenu> menu =
        harukopier::shell::qt::BuildPopupMenu(harukopier::app::BuildTrayMenu(store));
    menu->popup(QPoint(40, 40));
    ok = Save(*menu, out, QStringLiteral("tray-menu.png")) && ok;
    menu->hide();

    harukopier::shell::qt::AboutBox about(harukopier::shell::qt::ToQString(harukopier::app::kVersionText));
    about.show();
    ok = Save(about, out, QStringLiteral("version-box.png")) && ok;
    return ok ? 0 : 1;
}
