// Renders what a user sees into PNG files, for the README: the course dialog's
// three pages, the tray menu and the version box. Run under a real X server
// (Xvfb) with a Japanese font installed: scripts/screenshots does both.
//
//   harukopier_screenshots <output folder>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "app/tray_menu.h"
#include "platform/clock.h"
#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/course_dialog.h"
#include "shell/qt/qt_modal_boxes.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/qt_tray.h"
#include "ui/course_dialog/control_ids.h"

namespace {

using harukopier::shell::ToUtf8;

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

// A course as a user would have set it up: a folder source, hourly and daily runs.
void WriteSampleCourse(harukopier::settings::ProfileStore& store) {
    const std::string section = "KobexProf A";
    const std::vector<harukopier::settings::ProfileWrite> writes{
        {section, "page1_action", "1"},
        {section, "page1_radi_file", "0"},
        {section, "page1_radi_folder", "1"},
        {section, "page1_che_onaji", "0"},
        {section, "page1_edi_moto", "/home/haruko/文書/見積書"},
        {section, "page1_edi_saki", "/media/haruko/バックアップ/"},
        {section, "page2_kido_che", "1"},
        {section, "page2_jikan_che", "1"},
        {section, "page2_jikan_che_com", "3"},
        {section, "page2_jikan_che_hun_radi", "0"},
        {section, "page2_jikan_che_jikan_radi", "1"},
        {section, "page2_hi_che", "1"},
        {section, "page2_hi_che_all_radi", "0"},
        {section, "page2_hi_che_inte_radi", "0"},
        {section, "page2_hi_che_week_radi", "1"},
        {section, "page2_hi_che_week_radi_week_com", "6"},
        {section, "page2_hi_che_hi_com", "18"},
        {section, "page3_kaisu_che", "1"},
        {section, "page3_kaisu_com", "10"},
        {"KobexProf C", "page1_action", "1"},
    };
    if (!store.WriteBatch(writes).ok()) {
        (void)std::fprintf(stderr, "cannot write the sample settings\n");
    }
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
    WriteSampleCourse(store);

    harukopier::platform::SystemClock clock;
    harukopier::shell::QtModalBoxes boxes;
    harukopier::shell::CourseDialog dialog(store, clock, boxes, QStringLiteral("Harukopier"), "A");
    dialog.Open();
    auto* tabs = qobject_cast<QTabWidget*>(dialog.window().Control(harukopier::ui::id::kTabControl));
    bool ok = true;
    const char* names[] = {"dialog-input-output.png", "dialog-timing.png", "dialog-history.png"};
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);  // as a user's click: CInidia switches the page
        ok = Save(dialog.window(), out, QString::fromLatin1(names[page])) && ok;
    }
    dialog.window().hide();

    // The tray menu as a right click opens it: courses A and C active.
    const std::unique_ptr<QMenu> menu =
        harukopier::shell::BuildPopupMenu(harukopier::app::BuildTrayMenu(store));
    menu->popup(QPoint(40, 40));
    ok = Save(*menu, out, QStringLiteral("tray-menu.png")) && ok;
    menu->hide();

    harukopier::shell::AboutBox about(QStringLiteral("Harukopier Version 1.04"));
    about.show();
    ok = Save(about, out, QStringLiteral("version-box.png")) && ok;
    return ok ? 0 : 1;
}
