// Where the dialogs put their controls on this screen: one scale for all, the
// course letter's field grown for its 50-point letter, no caption cut off, no two
// controls of a page on top of each other. Also which session the program takes
// for a desktop.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "scripted_boxes.h"
#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/dialog_geometry.h"
#include "shell/qt/display.h"
#include "shell/qt/japanese_fonts.h"
#include "shell/qt/qt_course_dialog.h"
#include "ui/course_dialog/control_table.h"

using namespace harukopier;

namespace {

// The width that the style leaves for a button's caption.
int CaptionRoom(QAbstractButton* button) {
    // A style takes its rectangle, state, font metrics and direction from the option, so
    // initFrom() has to copy them from the widget before any subElementRect() call.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // Check boxes and radio buttons lose width to their indicator and its spacing, so the style is
    // asked for the contents rectangle that remains. Both derive from QAbstractButton, so they
    // must be told apart before the push button case below, which knows nothing of an indicator.
    if (auto* check = qobject_cast<QCheckBox*>(button)) {
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(button)) {
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
    }
    // A push button has its margin on both sides of the caption, hence twice the metric: a
    // 75-pixel contents width with a margin of 6 would leave 63.
    return button->contentsRect().width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
}

QString TextOf(QWidget* widget) {
    // One cast covers push buttons, check boxes and radio buttons. A widget that is neither button
    // nor label yields an empty string, which makes the caption test skip its text measurements.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    return {};
}

}  // namespace

// QTest runs the private slots in declared order. A slot named like another plus "_data" is no
// test itself: it fills the table first, and its partner then runs once per row.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void displayChoice_data();
    void displayChoice();
    void placesScaleTogether();
    void letterFieldGrowthMovesItsNeighbours();
    void everyPageShowsWholeCaptionsWithoutOverlap_data();
    void everyPageShowsWholeCaptionsWithoutOverlap();
    void versionBoxFitsItsText();
    void minchoRequestsGetAMincho();
};

void LayoutTest::displayChoice_data() {
    // QFETCH looks columns up by these names and types, so a change here must be made in
    // displayChoice() too. Each row streams its values in the order of the columns.
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QByteArray>("platforms");
    QTest::newRow("no display at all")
        << QByteArray() << QByteArray() << QByteArray() << false << QByteArray();
    QTest::newRow("X11") << QByteArray() << QByteArray(":0") << QByteArray() << true
                         << QByteArray("xcb;offscreen");
    QTest::newRow("Wayland only") << QByteArray() << QByteArray() << QByteArray("wayland-0") << true
                                  << QByteArray("wayland;offscreen");
    // With both displays set, wayland comes before xcb, and offscreen stays last in the list as in
    // the two rows above.
    QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
                                           << true << QByteArray("wayland;xcb;offscreen");
    // A platform the user has chosen leaves the list empty while a desktop is still to be tried.
    // In the first row the list is empty as well, but tryDesktop is false.
    QTest::newRow("user's own platform")
        << QByteArray("offscreen") << QByteArray() << QByteArray() << true << QByteArray();
}

void LayoutTest::displayChoice() {
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, desktop);
    QFETCH(QByteArray, platforms);
    // The map stands in for the process environment, so the result doesn't depend on the machine
    // running the test. at() throws for a name not listed, so a further variable read by
    // ChooseDisplay() needs an entry here.
    const std::map<std::string, QByteArray> env{
        {"QT_QPA_PLATFORM", platform}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", wayland}};
    const shell::qt::DisplayChoice choice =
        shell::qt::ChooseDisplay([&](const char* name) { return env.at(name); });
    QCOMPARE(choice.tryDesktop, desktop);
    QCOMPARE(choice.platforms, platforms);
    QVERIFY(shell::qt::IsHeadlessPlatform(QStringLiteral("offscreen")));
    QVERIFY(!shell::qt::IsHeadlessPlatform(QStringLiteral("xcb")));
}

void LayoutTest::placesScaleTogether() {
    // The Save button: 310, 7, 50 × 20 dialog units; a page control in pixels.
    const ui::Place save{310, 7, 50, 20, ui::PlaceUnit::DialogUnits};
    // The expected values amount to 1.5 pixels per unit across and 1.625 down: 310 gives 465, 7
    // gives 11.375 and so 11, 20 gives 32.5 and so 33.
    QCOMPARE(shell::qt::ScaledPlace(save, 1.0), QRect(465, 11, 75, 33));
    // Scaling comes before rounding: 7 units give 11.375 × 2 = 22.75, so 23, whereas doubling the
    // already rounded 11 would give 22.
    QCOMPARE(shell::qt::ScaledPlace(save, 2.0), QRect(930, 23, 150, 65));
    const ui::Place list{30, 160, 400, 100, ui::PlaceUnit::Pixels};
    // Places in pixels take only the scale, with no unit conversion: 30 × 1.5 = 45 and 400 × 1.5 =
    // 600.
    QCOMPARE(shell::qt::ScaledPlace(list, 1.5), QRect(45, 240, 600, 150));

    const auto controls = ui::CourseDialogControls();
    // The needed widths run parallel to the controls by index. Zero makes no demand, so the first
    // call has nothing to fit.
    std::vector<int> needed(controls.size(), 0);
    QCOMPARE(shell::qt::ScaleToFit(controls, needed), 1.0);  // never shrinks
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == ui::id::kFilesRadio) {
            needed[i] = 260;  // twice its 130-pixel place
        }
    }
    // A single control short of room sets the scale for the whole dialog: 260 / 130 = 2.0.
    QCOMPARE(shell::qt::ScaleToFit(controls, needed), 2.0);
}

void LayoutTest::letterFieldGrowthMovesItsNeighbours() {
    const auto controls = ui::CourseDialogControls();
    // The baseline: a default QSize() is invalid, so the letter field keeps its template size. The
    // grown layout is checked only by its differences from this one, which keeps template
    // coordinates out of the test.
    const shell::qt::DialogLayout plain =
        shell::qt::LayOutDialog(controls, ui::kCourseDialogTemplate, 1.0, QSize());
    const shell::qt::DialogLayout grown =
        shell::qt::LayOutDialog(controls, ui::kCourseDialogTemplate, 1.0, QSize(80, 90));
    std::map<int, std::size_t> at;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Several controls can share the id -1, and try_emplace keeps the first index for a key.
        // Filing those of the top row under -2 keeps an unnamed control of another page from
        // taking the place of the "コース" label.
        at.try_emplace(controls[i].id == -1 && controls[i].page == ui::Page::TopRow ? -2 : controls[i].id, i);
    }
    const QRect field = grown.places[at[ui::id::kCourseLetterField]];
    QCOMPARE(field.size(), QSize(80, 90));
    // The field grows right and down from a fixed top left corner, so the differences in width and
    // height below are exactly how far its neighbours have to move.
    QCOMPARE(field.topLeft(), plain.places[at[ui::id::kCourseLetterField]].topLeft());
    const int growRight = 80 - plain.places[at[ui::id::kCourseLetterField]].width();
    const int growDown = 90 - plain.places[at[ui::id::kCourseLetterField]].height();
    // The "コース" label keeps its distance to the field; the far right of the top row stays.
    QCOMPARE(grown.places[at[-2]], plain.places[at[-2]].translated(growRight, 0));
    QCOMPARE(grown.places[at[ui::id::kSaveButton]], plain.places[at[ui::id::kSaveButton]]);
    QCOMPARE(grown.places[at[ui::id::kTimerStartCheck]], plain.places[at[ui::id::kTimerStartCheck]]);
    // Everything below the top row moves down by the extra height, and so does the bottom edge.
    QCOMPARE(grown.places[at[ui::id::kTabControl]],
             plain.places[at[ui::id::kTabControl]].translated(0, growDown));
    QCOMPARE(grown.places[at[ui::id::kSourceList]],
             plain.places[at[ui::id::kSourceList]].translated(0, growDown));
    // Only the height grows. The extra width is taken up within the top row, between the field and
    // the controls at the far right.
    QCOMPARE(grown.clientSize, plain.clientSize + QSize(0, growDown));
    QVERIFY(!grown.places[at[-2]].intersects(field));
}

void LayoutTest::everyPageShowsWholeCaptionsWithoutOverlap_data() {
    // The number is the tab index handed to setCurrentIndex().
    QTest::addColumn<int>("page");
    QTest::newRow("入出力") << 0;
    QTest::newRow("タイミング") << 1;
    QTest::newRow("履歴度") << 2;
}

void LayoutTest::everyPageShowsWholeCaptionsWithoutOverlap() {
    QFETCH(int, page);
    // The dialog is declared last, so it is destroyed first, while the store, the clock, the boxes
    // and the directory still exist.
    testing::TempDir dir;
    settings::ProfileStore store(dir / "Harukopier.INI");
    testing::FakeClock clock;
    qttest::ScriptedBoxes boxes;
    shell::qt::QtCourseDialog dialog(store, clock, boxes, QStringLiteral("Harukopier"), "A");
    dialog.Open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog.window()));
    auto* tabs = qobject_cast<QTabWidget*>(dialog.window().Control(ui::id::kTabControl));
    // Switching the tab decides which page's controls are visible, so it must come before the
    // children are collected.
    tabs->setCurrentIndex(page);

    std::vector<QWidget*> shown;
    // Only direct children are taken, so all geometries share the window's coordinates and can be
    // compared with each other and with its rect(). Controls of the other pages are hidden and
    // drop out. The tab control and the group boxes are left out because other controls lie inside
    // them by design.
    for (QWidget* child : dialog.window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child == tabs || qobject_cast<QGroupBox*>(child) != nullptr) {
            continue;
        }
        shown.push_back(child);
        // This comes before the text check so that lists and fields without a caption are also
        // held to the window's bounds.
        QVERIFY2(dialog.window().rect().contains(child->geometry()), qPrintable(child->objectName()));
        const QString text = TextOf(child);
        if (text.isEmpty()) {
            continue;
        }
        const int needed = child->fontMetrics().horizontalAdvance(text);
        const int room = qobject_cast<QAbstractButton*>(child) != nullptr
                             ? CaptionRoom(qobject_cast<QAbstractButton*>(child))
                             : child->contentsRect().width();
        QVERIFY2(room >= needed,
                 qPrintable(QStringLiteral("%1 needs %2, has %3").arg(text).arg(needed).arg(room)));
        // Width alone would let a caption be cut off at the top or bottom, so the control must
        // also be at least one text line high.
        QVERIFY2(child->height() >= child->fontMetrics().height(), qPrintable(text));
    }
    if (page == 2) {
        // The capacity row lies under the count row, column by column, and the
        // disk warning under both, as the template places them.
        const auto at = [&](int controlId) { return dialog.window().Control(controlId)->geometry(); };
        // A hidden control still has a geometry, so the comparisons below could pass for controls
        // that nobody sees. This makes sure first that they are among the visible ones.
        for (const int controlId : {ui::id::kCapacityLimitCheck, ui::id::kCapacityList, ui::id::kGigaLabel,
                                    ui::id::kDiskWarningCheck}) {
            QVERIFY2(std::find(shown.begin(), shown.end(), dialog.window().Control(controlId)) != shown.end(),
                     qPrintable(QString::number(controlId)));
        }
        QCOMPARE(at(ui::id::kCapacityLimitCheck).left(), at(ui::id::kCountLimitCheck).left());
        QCOMPARE(at(ui::id::kCapacityList).left(), at(ui::id::kCountList).left());
        QCOMPARE(at(ui::id::kGigaLabel).left(), at(ui::id::kTimesLabel).left());
        QCOMPARE(at(ui::id::kDiskWarningCheck).left(), at(ui::id::kCountLimitCheck).left());
        // QRect::bottom() is top + height - 1, the last row inside. A list with top 10 and height
        // 20 has bottom 29, so a row starting at 30 passes: touching is allowed, sharing a pixel
        // row is not.
        QVERIFY(at(ui::id::kCapacityLimitCheck).top() > at(ui::id::kCountList).bottom());
        QCOMPARE(at(ui::id::kCapacityList).top(), at(ui::id::kCapacityLimitCheck).top());
        QVERIFY(at(ui::id::kDiskWarningCheck).top() > at(ui::id::kCapacityList).bottom());
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 tests each pair once and never a control against itself. Rectangles
        // that merely touch do not intersect.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QVERIFY2(
                !shown[i]->geometry().intersects(shown[j]->geometry()),
                qPrintable(shown[i]->objectName() + QStringLiteral(" overlaps ") + shown[j]->objectName()));
        }
        // Page controls lie inside the tab control's frame.
        if (dialog.window().Control(ui::id::kTabControl)->geometry().intersects(shown[i]->geometry())) {
            // A control that misses the tab control's rectangle altogether, as in the top row, is
            // not tested here. One that touches it must lie wholly inside, so sticking out over
            // the edge fails.
            QVERIFY2(tabs->geometry().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
        }
    }
}

void LayoutTest::versionBoxFitsItsText() {
    shell::qt::AboutBox box(QStringLiteral("Harukopier Version 1.04"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        // Labels without text have no caption to measure and are skipped.
        if (!label->text().isEmpty()) {
            QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()));
            QVERIFY(box.rect().contains(label->geometry()));
        }
    }
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("ok"));
    QVERIFY(ok->isDefault());
    QVERIFY(box.rect().contains(ok->geometry()));
    // keyClick() delivers the key before it returns, so the box must already be hidden on the next
    // line, without waiting.
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(!box.isVisible());
}

void LayoutTest::minchoRequestsGetAMincho() {
    QVERIFY(shell::qt::IsMinchoRequest(QStringLiteral("ＭＳ P明朝")));
    QVERIFY(shell::qt::IsMinchoRequest(QStringLiteral("MS Mincho")));
    QVERIFY(!shell::qt::IsMinchoRequest(QStringLiteral("MS UI Gothic")));
    const QFont font = shell::qt::ResolveFont(QStringLiteral("ＭＳ P明朝"), 50);
    QCOMPARE(font.pointSize(), 50);
    // QFontInfo names the font the system really matched, while QFont::family() would only repeat
    // the request.
    const QString family = QFontInfo(font).family();
    // The exact family can be expected only where it is installed. Elsewhere the test just demands
    // that the substitute is not a Gothic.
    if (QFontDatabase::families().contains(QStringLiteral("IPAPMincho"))) {
        QCOMPARE(family, QStringLiteral("IPAPMincho"));
    }
    QVERIFY(!family.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive));
}

// Supplies main() with the application object that widgets and font queries need. The moc include
// after it holds the meta-object code of the Q_OBJECT class defined in this source file, so it
// must stay below the class.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
