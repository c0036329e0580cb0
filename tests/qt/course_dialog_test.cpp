// The course settings dialog with real widgets wired to CourseDialog and a real
// settings file: what a user sees, clicks and saves.

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "platform/calendar.h"
#include "qt_test_support.h"
#include "scripted_boxes.h"
#include "settings/profile_store.h"
#include "shell/qt/course_dialog_window.h"
#include "shell/qt/japanese_fonts.h"
#include "shell/qt/qt_course_dialog.h"
#include "shell/qt/qt_text.h"
#include "ui/course_dialog/control_table.h"

using namespace harukopier;
namespace id = ui::id;

// Opens the course settings dialog over a temporary settings file, works its widgets with
// simulated clicks and keys, and checks the widgets, the questions asked and the values stored.
// For each test, init builds an empty folder and store. A test that needs a saved course calls
// WriteCourse before Open, since Open loads the stored values into the widgets. Message boxes and
// pickers go to m_boxes, which plays back prepared answers and records what was asked, so nothing
// waits for a person. The clock is fixed, which makes the saved reference times predictable.
class CourseDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnTheInputOutputPage();
    void tabClicksShowOnePageAtATime();
    void folderSourceDestinationFollowsTheSource();
    void filesSourceListsOnePathPerLine();
    void ownDestinationFromTheFolderPicker();
    void savesWhatTheUserChose();
    void enterSavesEscAndCloseBoxCancel_data();
    void enterSavesEscAndCloseBoxCancel();
    void cancelAnsweredNoKeepsTheDialogOpen();
    void radioClickClearsOnlyItsOwnGroup();
    void listWithoutMatchingItemShowsNoSelection();
    void switchingOnWithoutTimingIsRefused();
    void courseLetterInMinchoAt50Points();
    void savesThePathsAsChosenNotAsTheFieldsGiveThemBack();
    void aPathTheSettingsFileCannotHoldIsRefused();
    void arrowKeysChooseWithinARadioGroup();
    void aRadioGroupIsOneTabStop();
    void tabFollowsTheTemplateOrder();
    void readOnlyFieldsShowTheirFocus();

private:
    // The result is null when the control is of another widget class. The tests use it unchecked,
    // so T has to match the control's real class.
    template <class T>
    T* Control(int controlId) {
        return qobject_cast<T*>(m_dialog->window().Control(controlId));
    }
    void Open(const std::string& letter = "A");
    void WriteCourse(std::vector<settings::ProfileWrite> writes);
    // Reads course A only, the letter Open uses by default. The "<absent>" fallback keeps a key
    // that was never written apart from one saved as empty text.
    std::string Stored(const char* key) { return m_store->GetString("KobexProf A", key, "<absent>"); }

    std::unique_ptr<testing::TempDir> m_dir;
    std::unique_ptr<settings::ProfileStore> m_store;
    testing::FakeClock m_clock;
    qttest::ScriptedBoxes m_boxes;
    // The dialog is built over the store, clock and boxes above, so it is declared last and
    // destroyed first.
    std::unique_ptr<shell::qt::QtCourseDialog> m_dialog;
};

// Qt Test runs this before each test function and each data row, all on one object, so scripted
// answers and recorded questions from the previous run have to be cleared here.
void CourseDialogTest::init() {
    m_dir = std::make_unique<testing::TempDir>();
    m_store = std::make_unique<settings::ProfileStore>(*m_dir / "Harukopier.INI");
    m_boxes = {};
    // 5 July 2004, 9:03:08 local time. The save test expects its year and minute in the settings
    // file.
    m_clock.Set(platform::FromLocal(2004, 7, 5, 9, 3, 8).value());
}

void CourseDialogTest::cleanup() {
    // The dialog has to go before the store it was built over, and the store before the folder
    // that holds its file.
    m_dialog.reset();
    m_store.reset();
    m_dir.reset();
}

void CourseDialogTest::Open(const std::string& letter) {
    // The dialog gets references to the fixture's store, clock and boxes, so a test can prepare an
    // answer or read a question at any time afterwards.
    m_dialog = std::make_unique<shell::qt::QtCourseDialog>(*m_store, m_clock, m_boxes,
                                                           QStringLiteral("Harukopier"), letter);
    m_dialog->Open();
    // Visibility and focus checks need a window that is really on screen. If the wait fails,
    // QVERIFY returns from this helper only, and the calling test runs on.
    QVERIFY(QTest::qWaitForWindowExposed(&m_dialog->window()));
}

void CourseDialogTest::WriteCourse(std::vector<settings::ProfileWrite> writes) {
    // The write must be finished before Open, because the widgets are filled from the store at
    // that point.
    QVERIFY(m_store->WriteBatch(writes).ok());
}

void CourseDialogTest::opensOnTheInputOutputPage() {
    Open("C");
    auto* tabs = Control<QTabWidget>(id::kTabControl);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("入出力"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("タイミング"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("履歴度"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(Control<QLineEdit>(id::kCourseLetterField)->text(), QStringLiteral("C"));

    // Walks the dialog's own control table, so a control added to it is checked here without a
    // change to the test.
    for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
        if (entry.id == -1 && entry.page == ui::Page::TopRow) {
            continue;  // the course label shares -1 with the source label
        }
        // The top row and the tab control show on each page. Of the rest, only controls of the
        // first page may be visible now.
        const bool shown = entry.page == ui::Page::TopRow || entry.page == ui::Page::Tabs ||
                           entry.page == ui::Page::InputOutput;
        QVERIFY2(m_dialog->window().Control(entry.id)->isVisible() == shown,
                 qPrintable(QString::number(entry.id)));
    }
    // A course never saved: files as source, destination follows the source.
    QVERIFY(Control<QRadioButton>(id::kFilesRadio)->isChecked());
    QVERIFY(Control<QCheckBox>(id::kSameAsSourceCheck)->isChecked());
    // The user has no destination to choose while it follows the source.
    QVERIFY(!Control<QPushButton>(id::kDestBrowse)->isEnabled());
    QCOMPARE(Control<QPushButton>(id::kSaveButton)->text(), QStringLiteral("保存"));
    // The default button is the one Enter presses from other fields, which the Enter row further
    // down relies on.
    QVERIFY(Control<QPushButton>(id::kSaveButton)->isDefault());
}

void CourseDialogTest::tabClicksShowOnePageAtATime() {
    Open();
    auto* tabs = Control<QTabWidget>(id::kTabControl);
    qttest::ClickTab(tabs, 1);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(Control<QCheckBox>(id::kIntervalCheck)->isVisible());
    QVERIFY(Control<QComboBox>(id::kHourList)->isVisible());
    // One control from each of the other pages is enough to show that the pages do not overlap.
    QVERIFY(!Control<QPlainTextEdit>(id::kSourceList)->isVisible());
    QVERIFY(!Control<QCheckBox>(id::kCountLimitCheck)->isVisible());

    qttest::ClickTab(tabs, 2);
    QVERIFY(Control<QCheckBox>(id::kCountLimitCheck)->isVisible());
    QVERIFY(Control<QComboBox>(id::kCountList)->isVisible());
    // Labels are fetched without a cast, since only their visibility matters.
    QVERIFY(m_dialog->window().Control(id::kTimesLabel)->isVisible());
    QVERIFY(!Control<QCheckBox>(id::kIntervalCheck)->isVisible());
    QVERIFY(Control<QCheckBox>(id::kCapacityLimitCheck)->isVisible());
    QCOMPARE(Control<QCheckBox>(id::kCapacityLimitCheck)->text(), QStringLiteral("容量限界履歴"));
    QVERIFY(Control<QComboBox>(id::kCapacityList)->isVisible());
    // The list is visible but disabled until its check box is on. The save test ticks that box and
    // finds the list enabled.
    QVERIFY(!Control<QComboBox>(id::kCapacityList)->isEnabled());
    QVERIFY(m_dialog->window().Control(id::kGigaLabel)->isVisible());
    QVERIFY(Control<QCheckBox>(id::kDiskWarningCheck)->isVisible());
    QVERIFY(Control<QCheckBox>(id::kDiskWarningCheck)->isChecked());

    // Going back to the first page checks that controls shown in between are hidden again, not
    // merely that new ones appear.
    qttest::ClickTab(tabs, 0);
    QVERIFY(Control<QPlainTextEdit>(id::kSourceList)->isVisible());
    QVERIFY(!Control<QCheckBox>(id::kCountLimitCheck)->isVisible());
    QVERIFY(!Control<QCheckBox>(id::kCapacityLimitCheck)->isVisible());
    QVERIFY(!Control<QCheckBox>(id::kDiskWarningCheck)->isVisible());
}

void CourseDialogTest::folderSourceDestinationFollowsTheSource() {
    Open();
    // A course never saved starts with files as its source, so the folder radio comes first;
    // otherwise Browse would open the file picker.
    qttest::Click(Control<QRadioButton>(id::kFolderRadio));
    QVERIFY(Control<QRadioButton>(id::kFolderRadio)->isChecked());
    QVERIFY(!Control<QRadioButton>(id::kFilesRadio)->isChecked());

    // The prepared folder serves one pick. The second Browse click below finds none and so acts as
    // a cancelled picker.
    m_boxes.nextFolder = QStringLiteral("/home/haruko/文書");
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));
    QCOMPARE(m_boxes.pickerTitles, QStringList{QStringLiteral("フォルダ選択")});
    QCOMPARE(Control<QPlainTextEdit>(id::kSourceList)->toPlainText(), QStringLiteral("/home/haruko/文書"));
    // The destination is the folder that contains the source, with a closing slash:
    // /home/haruko/文書 gives /home/haruko/.
    QCOMPARE(Control<QPlainTextEdit>(id::kDestField)->toPlainText(), QStringLiteral("/home/haruko/"));

    // A cancelled picker changes nothing.
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));
    QCOMPARE(Control<QPlainTextEdit>(id::kSourceList)->toPlainText(), QStringLiteral("/home/haruko/文書"));
}

void CourseDialogTest::filesSourceListsOnePathPerLine() {
    Open();
    m_boxes.nextFiles = QStringList{QStringLiteral("/data/見積/a.txt"), QStringLiteral("/data/見積/b.txt")};
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));
    QCOMPARE(m_boxes.pickerTitles, QStringList{QStringLiteral("ファイル選択")});
    QCOMPARE(Control<QPlainTextEdit>(id::kSourceList)->toPlainText(),
             QStringLiteral("/data/見積/a.txt\n/data/見積/b.txt"));
    // The same list has two forms: the widget separates lines with \n, while the view hands the
    // dialog logic \r\n.
    QCOMPARE(m_dialog->window().view().Text(id::kSourceList),
             std::string("/data/見積/a.txt\r\n/data/見積/b.txt"));
    // For files, the destination is the folder they lie in.
    QCOMPARE(Control<QPlainTextEdit>(id::kDestField)->toPlainText(), QStringLiteral("/data/見積/"));
}

void CourseDialogTest::ownDestinationFromTheFolderPicker() {
    Open();
    // Unticking this is what enables the destination's Browse button.
    qttest::Click(Control<QCheckBox>(id::kSameAsSourceCheck));
    QVERIFY(!Control<QCheckBox>(id::kSameAsSourceCheck)->isChecked());
    QVERIFY(Control<QPushButton>(id::kDestBrowse)->isEnabled());
    m_boxes.nextFolder = QStringLiteral("/media/usb");
    qttest::Click(Control<QPushButton>(id::kDestBrowse));
    // The picker gave /media/usb without a closing slash, and the dialog adds one.
    QCOMPARE(Control<QPlainTextEdit>(id::kDestField)->toPlainText(), QStringLiteral("/media/usb/"));
}

void CourseDialogTest::savesWhatTheUserChose() {
    Open();
    // The spy has to exist before the save, as it records only signals sent after its creation.
    QSignalSpy finished(&m_dialog->window(), &QDialog::finished);
    qttest::Click(Control<QRadioButton>(id::kFolderRadio));
    m_boxes.nextFolder = QStringLiteral("/home/haruko/写真");
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));

    auto* tabs = Control<QTabWidget>(id::kTabControl);
    qttest::ClickTab(tabs, 1);
    // Ticking the interval enables its count list and the hours and minutes radios, so it has to
    // come before both choices.
    qttest::Click(Control<QCheckBox>(id::kIntervalCheck));
    auto* count = Control<QComboBox>(id::kIntervalCountList);
    QVERIFY(count->isEnabled());
    // findText gives -1 for a missing item, which would clear the selection. The stored "15"
    // checked below shows that the item was found.
    count->setCurrentIndex(count->findText(QStringLiteral("15")));
    qttest::Click(Control<QRadioButton>(id::kMinutesRadio));
    QVERIFY(!Control<QRadioButton>(id::kHoursRadio)->isChecked());
    qttest::Click(Control<QCheckBox>(id::kStartupCheck));

    qttest::ClickTab(tabs, 2);
    qttest::Click(Control<QCheckBox>(id::kCountLimitCheck));
    auto* limit = Control<QComboBox>(id::kCountList);
    QVERIFY(limit->isEnabled());
    limit->setCurrentIndex(limit->findText(QStringLiteral("3")));
    qttest::Click(Control<QCheckBox>(id::kCapacityLimitCheck));
    auto* capacity = Control<QComboBox>(id::kCapacityList);
    QVERIFY(capacity->isEnabled());
    capacity->setCurrentIndex(capacity->findText(QStringLiteral("50")));
    // This check is on for a new course, so one click turns it off and the file must say 0.
    qttest::Click(Control<QCheckBox>(id::kDiskWarningCheck));
    QVERIFY(!Control<QCheckBox>(id::kDiskWarningCheck)->isChecked());

    // Switching the timer on is accepted only once a timing is set, which the interval and startup
    // clicks above have done.
    qttest::Click(Control<QCheckBox>(id::kTimerStartCheck));
    QVERIFY(Control<QCheckBox>(id::kTimerStartCheck)->isChecked());
    qttest::Click(Control<QPushButton>(id::kSaveButton));

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), ui::kIdOk);
    QVERIFY(!m_dialog->window().isVisible());
    // The question, then (the destination is on no disk here) the warning that
    // the course cannot back up yet although it was saved.
    const QStringList asked = m_boxes.askedTexts();
    // Guards the index size() - 2 below. More than two is allowed, since only the last two texts
    // matter here.
    QVERIFY(asked.size() >= 2);
    QCOMPARE(asked.at(asked.size() - 2), QStringLiteral("設定内容を反映させます。"));
    // The warning names the destination derived from the source, /home/haruko/, and not the source
    // folder itself.
    QVERIFY2(asked.last().contains(QStringLiteral("出力先フォルダ「/home/haruko/」が見つかりません")),
             qPrintable(asked.last()));
    QCOMPARE(m_boxes.asked.back().caption, QStringLiteral("Harukopier"));
    QCOMPARE(m_boxes.asked.back().icon, shell::qt::BoxIcon::Warning);

    // The settings file afterwards, read as the scheduler reads it.
    const settings::ProfileStore reread(*m_dir / "Harukopier.INI");
    // The fallback -1 differs from both 0 and 1, so a key missing from the file cannot pass as a
    // setting that is off.
    const auto number = [&](const char* key) { return reread.GetInt("KobexProf A", key, -1); };
    // This key holds the state of the timer start check, which is on here. The Enter test saves
    // with it off and finds 0.
    QCOMPARE(number("page1_action"), 1);
    QCOMPARE(number("page1_radi_folder"), 1);
    QCOMPARE(number("page1_radi_file"), 0);
    QCOMPARE(reread.GetString("KobexProf A", "page1_edi_moto"), std::string("/home/haruko/写真"));
    QCOMPARE(reread.GetString("KobexProf A", "page1_edi_saki"), std::string("/home/haruko/"));
    QCOMPARE(number("page2_kido_che"), 1);
    QCOMPARE(number("page2_jikan_che"), 1);
    QCOMPARE(reread.GetString("KobexProf A", "page2_jikan_che_com"), std::string("15"));
    // Both radios of a pair are stored, each under its own key, so the one not chosen must be
    // written as 0.
    QCOMPARE(number("page2_jikan_che_hun_radi"), 1);
    QCOMPARE(number("page2_jikan_che_jikan_radi"), 0);
    QCOMPARE(number("page3_kaisu_che"), 1);
    QCOMPARE(reread.GetString("KobexProf A", "page3_kaisu_com"), std::string("3"));
    QCOMPARE(number("page3_youryo_che"), 1);
    QCOMPARE(reread.GetString("KobexProf A", "page3_youryo_com"), std::string("50"));
    QCOMPARE(number("page3_hard_che"), 0);
    // Both reference times from the moment of the save (the fake clock).
    QCOMPARE(reread.GetString("KobexProf A", "yEar"), std::string("2004"));
    // The clock stands at 9:03, and the minute is stored with its leading zero.
    QCOMPARE(reread.GetString("KobexProf A", "mIn2"), std::string("03"));
}

void CourseDialogTest::enterSavesEscAndCloseBoxCancel_data() {
    // Qt Test pairs this function with the test of the same name and runs that test once for each
    // row, with init and cleanup around each run.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("question");
    QTest::newRow("Enter") << "enter" << ui::kIdOk << QStringLiteral("設定内容を反映させます。");
    QTest::newRow("Esc") << "esc" << ui::kIdCancel << QStringLiteral("今の設定内容を破棄します。");
    QTest::newRow("close box") << "close" << ui::kIdCancel << QStringLiteral("今の設定内容を破棄します。");
    QTest::newRow("Cancel button") << "cancel" << ui::kIdCancel
                                   << QStringLiteral("今の設定内容を破棄します。");
}

void CourseDialogTest::enterSavesEscAndCloseBoxCancel() {
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, question);
    Open();
    QSignalSpy finished(&m_dialog->window(), &QDialog::finished);
    // The focus is put on a radio button, which does not use Enter or Esc itself, so the keys go
    // on to the dialog.
    QWidget* focus = Control<QRadioButton>(id::kFilesRadio);
    focus->setFocus();
    if (how == QLatin1String("enter")) {
        QTest::keyClick(focus, Qt::Key_Return);
    } else if (how == QLatin1String("esc")) {
        QTest::keyClick(focus, Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        // Closing the window from code sends the same close event as the box in its title bar.
        m_dialog->window().close();
    } else {
        qttest::Click(Control<QPushButton>(id::kCancelButton));
    }
    // Exactly one question may appear. No answer is prepared, and the boxes then agree, so each
    // way runs through to its end.
    QCOMPARE(m_boxes.askedTexts(), QStringList{question});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    // Saving writes 0 because the timer start check is off. Cancelling writes nothing, so the key
    // is still absent.
    QCOMPARE(Stored("page1_action"), std::string(result == ui::kIdOk ? "0" : "<absent>"));
}

void CourseDialogTest::cancelAnsweredNoKeepsTheDialogOpen() {
    Open();
    QSignalSpy finished(&m_dialog->window(), &QDialog::finished);
    // One No for each of the two attempts below, Esc and then the close box.
    m_boxes.answers = {shell::qt::BoxAnswer::No, shell::qt::BoxAnswer::No};
    QTest::keyClick(&m_dialog->window(), Qt::Key_Escape);
    m_dialog->window().close();
    // Two questions prove that the second attempt was asked about as well, and not ignored after
    // the first No.
    QCOMPARE(m_boxes.asked.size(), std::size_t{2});
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_dialog->window().isVisible());
}

void CourseDialogTest::radioClickClearsOnlyItsOwnGroup() {
    // A hand-edited file with both source kinds on: both show on until a click.
    WriteCourse({{"KobexProf A", "page1_radi_file", "1"},
                 {"KobexProf A", "page1_radi_folder", "1"},
                 {"KobexProf A", "page2_jikan_che", "1"}});
    Open();
    // Both radios can be on only because Qt's automatic exclusion is not at work here. Clearing
    // the rest of a group is therefore the dialog's own task on each click.
    QVERIFY(Control<QRadioButton>(id::kFilesRadio)->isChecked());
    QVERIFY(Control<QRadioButton>(id::kFolderRadio)->isChecked());
    // This radio is already on, yet the click must still turn off the other one, which is how the
    // contradictory state is resolved.
    qttest::Click(Control<QRadioButton>(id::kFolderRadio));
    QVERIFY(Control<QRadioButton>(id::kFolderRadio)->isChecked());
    QVERIFY(!Control<QRadioButton>(id::kFilesRadio)->isChecked());
    // Clicking the radio that is on keeps it on.
    qttest::Click(Control<QRadioButton>(id::kFolderRadio));
    QVERIFY(Control<QRadioButton>(id::kFolderRadio)->isChecked());
    // Other groups are untouched.
    QVERIFY(Control<QRadioButton>(id::kHoursRadio)->isChecked());
    // The minutes radio can be clicked only while its page is showing. It is enabled because the
    // course was stored with the interval on.
    qttest::ClickTab(Control<QTabWidget>(id::kTabControl), 1);
    qttest::Click(Control<QRadioButton>(id::kMinutesRadio));
    QVERIFY(!Control<QRadioButton>(id::kHoursRadio)->isChecked());
    // A click on the timing page must leave the source kind on the first page alone.
    QVERIFY(Control<QRadioButton>(id::kFolderRadio)->isChecked());
}

void CourseDialogTest::listWithoutMatchingItemShowsNoSelection() {
    // The count list has no item 25, while the interval list does have a 7, so the two cases stand
    // side by side.
    WriteCourse({{"KobexProf A", "page3_kaisu_com", "25"}, {"KobexProf A", "page2_jikan_che_com", "7"}});
    Open();
    QCOMPARE(Control<QComboBox>(id::kCountList)->currentIndex(), -1);
    QCOMPARE(Control<QComboBox>(id::kIntervalCountList)->currentText(), QStringLiteral("7"));
    QCOMPARE(Control<QComboBox>(id::kCountList)->count(), 46);
    QCOMPARE(Control<QComboBox>(id::kWeekdayList)->itemText(0), QStringLiteral("日"));
    // Saved as it shows: no selection gives an empty text.
    qttest::Click(Control<QPushButton>(id::kSaveButton));
    // The save replaces the stored 25 with empty text. An untouched key would still read 25, and a
    // removed one "<absent>".
    QCOMPARE(Stored("page3_kaisu_com"), std::string());
}

void CourseDialogTest::switchingOnWithoutTimingIsRefused() {
    Open();
    // No timing is set in a new course, so this click has to be refused.
    qttest::Click(Control<QCheckBox>(id::kTimerStartCheck));
    QCOMPARE(m_boxes.askedTexts(), QStringList{QStringLiteral("タイミングタグの設定が必要です。")});
    QCOMPARE(m_boxes.asked.back().buttons, shell::qt::BoxButtons::Ok);
    // The click has already ticked the box by itself, so the dialog has to take the tick back
    // after the message.
    QVERIFY(!Control<QCheckBox>(id::kTimerStartCheck)->isChecked());
}

void CourseDialogTest::courseLetterInMinchoAt50Points() {
    Open("G");
    auto* field = Control<QLineEdit>(id::kCourseLetterField);
    QCOMPARE(field->font().pointSize(), 50);
    // The font is checked only where it is installed; elsewhere Qt substitutes another. QFontInfo
    // names the font really used, while font() merely repeats the request.
    if (QFontDatabase::families().contains(QStringLiteral("IPAPMincho"))) {
        QCOMPARE(QFontInfo(field->font()).family(), QStringLiteral("IPAPMincho"));
    }
    // The letter fits its field: the field grew instead of cutting the glyph.
    const QFontMetrics metrics(field->font());
    // contentsRect leaves out the frame, so this measures the room the letter really has.
    QVERIFY(field->contentsRect().height() >= metrics.height());
    QVERIFY(field->contentsRect().width() >= metrics.horizontalAdvance(QLatin1Char('G')));
    // and it pushes nothing into another control.
    QVERIFY(!field->geometry().intersects(m_dialog->window().Control(id::kTabControl)->geometry()));
}

void CourseDialogTest::savesThePathsAsChosenNotAsTheFieldsGiveThemBack() {
    // A no-break space shows as a space in a plain-text field and comes back as one.
    const QString nbsp(QChar(0x00A0));
    // Both paths hold no-break spaces, in the folder name they share and, for the first, in the
    // file name as well. This way the stored source and the derived destination are both tested.
    const QString a =
        QStringLiteral("/data/見積") + nbsp + QStringLiteral("2024/a") + nbsp + QStringLiteral("1.txt");
    const QString b = QStringLiteral("/data/見積") + nbsp + QStringLiteral("2024/b.txt");
    Open();
    m_boxes.nextFiles = QStringList{a, b};
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));
    qttest::ClickTab(Control<QTabWidget>(id::kTabControl), 1);
    // The day schedule serves as the timing without which the timer start click below would be
    // refused.
    qttest::Click(Control<QCheckBox>(id::kDayCheck));
    qttest::Click(Control<QCheckBox>(id::kTimerStartCheck));
    QVERIFY(Control<QCheckBox>(id::kTimerStartCheck)->isChecked());
    qttest::Click(Control<QPushButton>(id::kSaveButton));
    QVERIFY(!m_dialog->window().isVisible());
    QCOMPARE(Stored("page1_edi_moto"), shell::qt::ToUtf8(a + QStringLiteral("????") + b));
    QCOMPARE(Stored("page1_edi_saki"),
             shell::qt::ToUtf8(QStringLiteral("/data/見積") + nbsp + QStringLiteral("2024/")));
}

void CourseDialogTest::aPathTheSettingsFileCannotHoldIsRefused() {
    // The files radio is stored as 0 explicitly, because it starts on when its key is missing and
    // both radios would then be on.
    WriteCourse({{"KobexProf A", "page1_radi_file", "0"},
                 {"KobexProf A", "page1_radi_folder", "1"},
                 {"KobexProf A", "page1_edi_moto", "/home/haruko/old"},
                 {"KobexProf A", "page1_edi_saki", "/home/haruko/"}});
    Open();
    // A carriage return is legal in a Linux folder name, but a settings file keeps one value per
    // line, so the value could not be read back whole.
    m_boxes.nextFolder = QStringLiteral("/data/a\rb");
    qttest::Click(Control<QPushButton>(id::kSourceBrowse));
    // The message shows the line break as a visible arrow, so the user can see where in the name
    // it sits.
    QCOMPARE(m_boxes.askedTexts(),
             QStringList{QStringLiteral("この場所は設定ファイルにそのまま保存できないため、選べません。\n"
                                        "「/data/a↵b」\n名前に改行が含まれています。")});
    QCOMPARE(m_boxes.asked.back().caption, QStringLiteral("Harukopier"));
    QCOMPARE(m_boxes.asked.back().buttons, shell::qt::BoxButtons::Ok);
    // The refusal leaves the earlier source in place, and the save below writes that same path
    // again.
    QCOMPARE(Control<QPlainTextEdit>(id::kSourceList)->toPlainText(), QStringLiteral("/home/haruko/old"));
    qttest::Click(Control<QPushButton>(id::kSaveButton));
    QCOMPARE(Stored("page1_edi_moto"), std::string("/home/haruko/old"));
}

void CourseDialogTest::arrowKeysChooseWithinARadioGroup() {
    // The source must hold something, or the check that choosing another kind empties it would
    // pass without effect.
    WriteCourse({{"KobexProf A", "page1_edi_moto", "/home/haruko/a.txt"}});
    Open();
    auto* files = Control<QRadioButton>(id::kFilesRadio);
    auto* folder = Control<QRadioButton>(id::kFolderRadio);
    // A widget can have the keyboard focus only in the active window, and a test window is not
    // sure to become active by itself.
    QApplication::setActiveWindow(&m_dialog->window());
    files->setFocus();
    QVERIFY(files->hasFocus());

    // Down chooses the next radio of the group, as a click does: the source kind
    // changes and the source is emptied.
    QTest::keyClick(files, Qt::Key_Down);
    QVERIFY(folder->hasFocus());
    QVERIFY(folder->isChecked());
    QVERIFY(!files->isChecked());
    // The emptied source shows that the arrow key ran the same handler as a click, rather than
    // just moving the mark.
    QCOMPARE(Control<QPlainTextEdit>(id::kSourceList)->toPlainText(), QString());
    // The group wraps around; Up and Left go back, Right goes on.
    QTest::keyClick(folder, Qt::Key_Down);
    // With two radios in the group, Down from the second lands on the first again.
    QVERIFY(files->hasFocus() && files->isChecked() && !folder->isChecked());
    QTest::keyClick(files, Qt::Key_Up);
    // Up from the first radio wraps to the last.
    QVERIFY(folder->hasFocus() && folder->isChecked() && !files->isChecked());
    QTest::keyClick(folder, Qt::Key_Left);
    QVERIFY(files->hasFocus() && files->isChecked());
    QTest::keyClick(files, Qt::Key_Right);
    QVERIFY(folder->hasFocus() && folder->isChecked());

    // A disabled radio is passed over: with the day schedule on and the every-day
    // radio chosen, the three day radios are enabled; arrows stay among them.
    qttest::ClickTab(Control<QTabWidget>(id::kTabControl), 1);
    // Ticking the day schedule enables the three day radios and turns the interval schedule off,
    // which disables the hours and minutes radios.
    qttest::Click(Control<QCheckBox>(id::kDayCheck));
    auto* everyDay = Control<QRadioButton>(id::kEveryDayRadio);
    auto* everyN = Control<QRadioButton>(id::kEveryNDaysRadio);
    auto* weekly = Control<QRadioButton>(id::kWeeklyRadio);
    // The every-day radio is already chosen in a new course, so it only needs the focus.
    everyDay->setFocus();
    QTest::keyClick(everyDay, Qt::Key_Down);
    QVERIFY(everyN->hasFocus() && everyN->isChecked() && !everyDay->isChecked());
    QVERIFY(Control<QComboBox>(id::kDayIntervalList)->isEnabled());  // its handler ran
    QTest::keyClick(everyN, Qt::Key_Down);
    // The third radio follows the second, so the step goes through the day group in order.
    QVERIFY(weekly->hasFocus() && weekly->isChecked() && !everyN->isChecked());
    QVERIFY(Control<QComboBox>(id::kWeekdayList)->isEnabled());
    // Each of the two lists belongs to one radio, so choosing weekly has to disable the day
    // interval again.
    QVERIFY(!Control<QComboBox>(id::kDayIntervalList)->isEnabled());
    // The interval radios are disabled (the day check turned the interval check off).
    QVERIFY(!Control<QRadioButton>(id::kHoursRadio)->isEnabled());
    // A disabled radio keeps its mark: the arrow keys in the day group have not changed the choice
    // in the interval group.
    QVERIFY(Control<QRadioButton>(id::kHoursRadio)->isChecked());
}

void CourseDialogTest::aRadioGroupIsOneTabStop() {
    // Loaded with the folder radio on: Tab enters the group at the chosen radio
    // and the next Tab leaves it.
    WriteCourse({{"KobexProf A", "page1_radi_file", "0"}, {"KobexProf A", "page1_radi_folder", "1"}});
    Open();
    QApplication::setActiveWindow(&m_dialog->window());
    auto* same = Control<QCheckBox>(id::kSameAsSourceCheck);
    auto* files = Control<QRadioButton>(id::kFilesRadio);
    auto* folder = Control<QRadioButton>(id::kFolderRadio);
    auto* timerStart = Control<QCheckBox>(id::kTimerStartCheck);
    // The check box just before the radio group in the tab order is the starting point.
    same->setFocus();
    QTest::keyClick(same, Qt::Key_Tab);
    // The focus skips the files radio, although it comes first in the group, because the folder
    // radio is the chosen one. On failure the message names the widget that has the focus instead.
    QVERIFY2(folder->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClick(folder, Qt::Key_Tab);
    QVERIFY2(timerStart->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClick(timerStart, Qt::Key_Backtab);
    // Going backwards also lands on the chosen radio.
    QVERIFY2(folder->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClick(folder, Qt::Key_Backtab);
    QVERIFY2(same->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));

    // After a click on the files radio the tab stop moves with the choice.
    qttest::Click(files);
    // The click moved the focus into the group, so it has to be put back in front of it before Tab
    // is tried again.
    same->setFocus();
    QTest::keyClick(same, Qt::Key_Tab);
    QVERIFY2(files->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClick(files, Qt::Key_Tab);
    QVERIFY2(timerStart->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QTest::keyClick(timerStart, Qt::Key_Backtab);
    QVERIFY(files->hasFocus());
    // Moving through the group with Tab must not change the choice, unlike the arrow keys.
    QVERIFY(!folder->isChecked());
}

// The control ids that Tab (or Shift+Tab) visits from the Save button until it is back.
static std::vector<int> TabStops(shell::qt::CourseDialogWindow& window, Qt::Key key) {
    QWidget* save = window.Control(id::kSaveButton);
    // Save is both start and end of the round. It is not part of the result itself.
    save->setFocus(Qt::TabFocusReason);
    std::vector<int> stops;
    // The limit of 40 steps ends the walk even if the focus never comes back to Save.
    for (int step = 0; step < 40; ++step) {
        // The key goes to whichever widget has the focus now, since the focus moves with each
        // step.
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget* focused = QApplication::focusWidget();
        if (focused == save || focused == nullptr) {
            break;
        }
        // A focused widget that belongs to no control in the table is recorded as 0, so it shows
        // up as a difference in the comparison.
        int found = 0;
        for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
            QWidget* control = window.Control(entry.id);
            // The focus can sit on an inner widget, such as the tab bar inside a tab control, so a
            // control also matches when it contains the focused widget. The first match in table
            // order counts.
            if (control != nullptr && (control == focused || control->isAncestorOf(focused))) {
                found = entry.id;
                break;
            }
        }
        stops.push_back(found);
    }
    return stops;
}

void CourseDialogTest::tabFollowsTheTemplateOrder() {
    Open();
    QApplication::setActiveWindow(&m_dialog->window());
    // The input/output page; the destination's browse button is off while the
    // destination follows the source.
    const std::vector<int> page0{id::kCancelButton,      id::kCourseLetterField, id::kTabControl,
                                 id::kSourceList,        id::kSourceBrowse,      id::kDestField,
                                 id::kSameAsSourceCheck, id::kFilesRadio,        id::kTimerStartCheck};
    // The list holds just one radio, the files radio, because the chosen one stands for its whole
    // group. The order must match exactly, not just the set of stops.
    QCOMPARE(TabStops(m_dialog->window(), Qt::Key_Tab), page0);
    // Shift+Tab has to visit the same stops in reverse, so the expected list is derived instead of
    // written out twice.
    const std::vector<int> backwards(page0.rbegin(), page0.rend());
    QCOMPARE(TabStops(m_dialog->window(), Qt::Key_Backtab), backwards);

    // The timing page: its controls come where the template lists them.
    qttest::ClickTab(Control<QTabWidget>(id::kTabControl), 1);
    // With the interval on, its count list and radios are enabled and become tab stops. The lists
    // of the day schedule stay disabled and are left out.
    qttest::Click(Control<QCheckBox>(id::kIntervalCheck));
    const std::vector<int> page1{id::kCancelButton,  id::kCourseLetterField, id::kTabControl,
                                 id::kStartupCheck,  id::kIntervalCountList, id::kHoursRadio,
                                 id::kIntervalCheck, id::kDayCheck,          id::kTimerStartCheck};
    // The hours radio stands for the interval group here. TabStops puts the focus back on Save
    // first, so the clicks above do not shift the starting point.
    QCOMPARE(TabStops(m_dialog->window(), Qt::Key_Tab), page1);
}

void CourseDialogTest::readOnlyFieldsShowTheirFocus() {
    // The course letter and the two path fields cannot be changed, but the
    // template gives each a tab stop: each shows that it has the focus, and the
    // letter is not shown as selected text ready to be typed over.
    WriteCourse({{"KobexProf A", "page1_edi_moto", "/home/haruko/文書/見積書"},
                 {"KobexProf A", "page1_edi_saki", "/media/haruko/バックアップ/"}});
    Open();
    QApplication::setActiveWindow(&m_dialog->window());
    // The three are checked one by one, since a line edit and a plain-text field draw their focus
    // differently.
    for (const int control : {id::kCourseLetterField, id::kSourceList, id::kDestField}) {
        QWidget* field = m_dialog->window().Control(control);
        // Moving the focus to Save first guarantees that the first picture shows the field without
        // it.
        m_dialog->window().Control(id::kSaveButton)->setFocus(Qt::TabFocusReason);
        const QImage unfocused = field->grab().toImage();
        // The reason matters: a line edit normally selects all its text when Tab brings the focus,
        // which is what the check on the letter below looks for.
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(field->hasFocus());
        // Gives pending style and paint events a moment to run before the second picture is taken.
        QTest::qWait(20);
        const QImage focused = field->grab().toImage();
        // Any differing pixel is enough, so the test does not fix how the focus is drawn.
        QVERIFY2(focused != unfocused, qPrintable(QStringLiteral("no sign of focus on %1").arg(control)));
        if (control == id::kCourseLetterField) {
            QVERIFY2(!Control<QLineEdit>(control)->hasSelectedText(), "the letter shows as selected text");
        }
    }
    // Enter in a field that has the focus still presses the default button, Save.
    m_boxes.answers = {shell::qt::BoxAnswer::No};
    // The loop ended on the destination field, which still has the focus. The prepared No stops
    // the save after the question, so nothing is written.
    QTest::keyClick(Control<QPlainTextEdit>(id::kDestField), Qt::Key_Return);
    QCOMPARE(m_boxes.askedTexts(), QStringList{QStringLiteral("設定内容を反映させます。")});
}

// Supplies main with a QApplication, which widgets need, and runs each private slot declared as a
// test. The moc file after it is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(CourseDialogTest)
#include "course_dialog_test.moc"
