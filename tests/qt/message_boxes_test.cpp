// The real message boxes and pickers: caption, icon, buttons, and the answer
// each way of closing gives; the pickers' titles, modes and returned paths.

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/front_end.h"
#include "qt_test_support.h"
#include "shell/qt/japanese_texts.h"
#include "shell/qt/qt_modal_boxes.h"
#include "shell/qt/qt_windows.h"

using namespace harukopier;
using shell::qt::BoxAnswer;
using shell::qt::BoxButtons;
using shell::qt::BoxIcon;

namespace {

// What a box showed, copied while it is open: the checks run after Message() has returned, when
// the box pointer can no longer be relied on. A test arms a watcher, opens a box through the real
// classes, and the watcher fills this copy and then closes the box.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts;  // in the order the box lays them out
};

// The captions come back sorted by character code, not in layout order, so an expected list has to
// be written sorted as well: いいえ comes before はい because い has the lower code.
QStringList ButtonTexts(const QMessageBox* box) {
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts.push_back(button->text());
    }
    texts.sort();
    return texts;
}

// Shows a box through QtModalBoxes and closes it with `close` once it is up.
BoxAnswer ShowAndClose(BoxButtons buttons, BoxIcon icon, const std::function<void(QMessageBox*)>& close,
                       SeenBox& seen) {
    // The watcher has to be armed before the box opens, because Message() returns only once the
    // box is closed. Capturing by reference is fine for the same reason: this frame is still alive
    // when the handler runs.
    qttest::WhenShown<QMessageBox>([&](QMessageBox* box) {
        // Copied first, since `close` ends the box.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), ButtonTexts(box)};
        close(box);
    });
    shell::qt::QtModalBoxes boxes;
    return boxes.Message(nullptr, QStringLiteral("Harukopier"), QStringLiteral("Harukopierを終了します。"),
                         buttons, icon);
}

}  // namespace

// Qt Test runs the private slots in the order declared, initTestCase() once before the others.
// answers_data() is not a test but the table that answers() is run against, once per row.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void errorBoxHasTheStopIconAndOk();
    void mainWindowBoxesUseTheRequestedCaption();
    void pickersShowTheirTitlesAndModes();
    void qtsOwnDialogsSpeakJapaneseWhateverTheLocale();
};

// The Japanese captions expected further down rest on this setup. If a check here fails, Qt Test
// runs none of the test functions.
void MessageBoxesTest::initTestCase() {
    // The suite runs under LANG=C: nothing here may depend on a Japanese locale.
    QVERIFY(QLocale::system().language() != QLocale::Japanese);
    QVERIFY(shell::qt::UseJapaneseTexts(*qApp));
}

// The answer travels as an int, a type Qt Test can store and print without further setup.
void MessageBoxesTest::answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes button") << "yes" << static_cast<int>(BoxAnswer::Yes);
    QTest::newRow("No button") << "no" << static_cast<int>(BoxAnswer::No);
    // Dismissing the question must count as No, so that it never confirms by accident.
    QTest::newRow("Esc") << "esc" << static_cast<int>(BoxAnswer::No);
    QTest::newRow("Enter on the default button") << "enter" << static_cast<int>(BoxAnswer::Yes);
}

// One run per row: the box is closed in the way `how` names, then the answer and the whole look of
// the box are checked.
void MessageBoxesTest::answers() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    SeenBox seen;
    const BoxAnswer got = ShowAndClose(
        BoxButtons::YesNo, BoxIcon::Warning,
        [how](QMessageBox* box) {
            if (how == QLatin1String("yes")) {
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            } else if (how == QLatin1String("no")) {
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            } else if (how == QLatin1String("esc")) {
                // The keys go to the box itself, not to a button, so the box's own choice of
                // escape and default button is what gets tested.
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                // Whatever is not named above lands here. Only the "enter" row does so now; a row
                // with a new name would press Return too until it gets its own branch.
                QTest::keyClick(box, Qt::Key_Return);
            }
        },
        seen);
    QCOMPARE(static_cast<int>(got), answer);
    QCOMPARE(seen.title, QStringLiteral("Harukopier"));
    QCOMPARE(seen.text, QStringLiteral("Harukopierを終了します。"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    // The whole set is compared, so an extra button fails as much as a missing one.
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(seen.buttonTexts, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
}

void MessageBoxesTest::errorBoxHasTheStopIconAndOk() {
    SeenBox seen;
    const BoxAnswer got = ShowAndClose(
        BoxButtons::Ok, BoxIcon::Stop,
        [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }, seen);
    QCOMPARE(got, BoxAnswer::Ok);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // The single button is turned into the flags type so that both sides of the comparison have
    // the same type.
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.buttonTexts, QStringList{QStringLiteral("OK")});
}

// Takes the main window's route: a request with narrow strings goes through QtMessageBoxes, which
// is built over QtModalBoxes, and the Japanese text has to arrive unchanged in the box.
void MessageBoxesTest::mainWindowBoxesUseTheRequestedCaption() {
    SeenBox seen;
    qttest::WhenShown<QMessageBox>([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), ButtonTexts(box)};
        // With Ok as the only button, Esc must still give Ok, which is checked below.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Declared before `boxes`, which is built on it, so that it is destroyed after it.
    shell::qt::QtModalBoxes modal;
    shell::qt::QtMessageBoxes boxes(modal);
    const app::BoxAnswer got = boxes.ShowMessageBox(
        {"Harukopier", "設定ファイルの場所を用意できません。", BoxButtons::Ok, BoxIcon::Stop});
    QCOMPARE(got, BoxAnswer::Ok);
    QCOMPARE(seen.title, QStringLiteral("Harukopier"));
    QCOMPARE(seen.text, QStringLiteral("設定ファイルの場所を用意できません。"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
}

void MessageBoxesTest::pickersShowTheirTitlesAndModes() {
    // Choosing inside Qt's own file dialog depends on its background folder
    // listing; what this program decides is the title, the mode and what a
    // cancel gives, and that is checked here.
    shell::qt::QtModalBoxes boxes;
    QString title;
    // AnyFile is the mode of neither picker, so the comparison below cannot pass on the starting
    // value.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    qttest::WhenShown<QFileDialog>([&](QFileDialog* picker) {
        title = picker->windowTitle();
        mode = picker->fileMode();
        picker->reject();
    });
    // A cancelled picker gives no value at all, which a caller can tell apart from an empty list.
    QVERIFY(!boxes.PickFiles(nullptr, QStringLiteral("ファイル選択")).has_value());
    QCOMPARE(title, QStringLiteral("ファイル選択"));
    QCOMPARE(mode, QFileDialog::ExistingFiles);

    bool dirsOnly = false;
    // A watcher acts once and then stops, so the second picker needs its own.
    qttest::WhenShown<QFileDialog>([&](QFileDialog* picker) {
        title = picker->windowTitle();
        mode = picker->fileMode();
        dirsOnly = picker->testOption(QFileDialog::ShowDirsOnly);
        picker->reject();
    });
    QVERIFY(!boxes.PickFolder(nullptr, QStringLiteral("フォルダ選択")).has_value());
    QCOMPARE(title, QStringLiteral("フォルダ選択"));
    QCOMPARE(mode, QFileDialog::Directory);
    QVERIFY(dirsOnly);
}

void MessageBoxesTest::qtsOwnDialogsSpeakJapaneseWhateverTheLocale() {
    shell::qt::QtModalBoxes boxes;
    QStringList labels;
    QStringList buttons;
    // The labels and buttons belong to the dialog and are found by searching its children at any
    // depth. They are copied before reject(), and the lists are complete when PickFiles() returns.
    qttest::WhenShown<QFileDialog>([&](QFileDialog* picker) {
        for (const QLabel* label : picker->findChildren<QLabel*>()) {
            labels.push_back(label->text());
        }
        for (const QPushButton* button : picker->findChildren<QPushButton*>()) {
            buttons.push_back(button->text());
        }
        picker->reject();
    });
    QVERIFY(!boxes.PickFiles(nullptr, QStringLiteral("ファイル選択")).has_value());
    // Qt's own captions, from its Japanese translation.
    QVERIFY2(labels.contains(QStringLiteral("ファイルの種類:")), qPrintable(labels.join(u'|')));
    // The English caption must be gone too; on failure the message lists every label found,
    // separated by bars.
    QVERIFY2(!labels.contains(QStringLiteral("Files of type:")), qPrintable(labels.join(u'|')));
    QVERIFY2(buttons.contains(QStringLiteral("キャンセル")), qPrintable(buttons.join(u'|')));
}

// Creates the application object behind qApp and runs the slots. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
