// The tray icon and its popup menu, driven as a user does, with the real main
// window logic (MainWindow), a real settings file and real folders.

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "backup/backup_run.h"
#include "backup/run_log.h"
#include "fakes/test_support.h"
#include "platform/clock.h"
#include "platform/path_text.h"
#include "qt_test_support.h"
#include "scripted_boxes.h"
#include "settings/keys.h"
#include "settings/profile_store.h"
#include "shell/qt/about_box.h"
#include "shell/qt/course_dialog_window.h"
#include "shell/qt/program_icon.h"
#include "shell/qt/qt_event_loop.h"
#include "shell/qt/qt_timers.h"
#include "shell/qt/qt_tray.h"
#include "shell/qt/qt_windows.h"
#include "ui/course_dialog/control_table.h"

using namespace harukopier;

namespace {

// What the menu showed: one line per item, "-" for a separator, "*" before a checked item.
QStringList Describe(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        // Tested first, so that a separator is always shown as "-", whatever its text.
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
        } else {
            lines << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
        }
    }
    return lines;
}

}  // namespace

// Stands in for the desktop's default program: records the files it is asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, so it has to match the "open" given to
    // setUrlHandler().
    void open(const QUrl& url) { urls.append(url); }
};

// Each test gets a fresh set of real objects from init() and loses it in cleanup(); only the
// message boxes and pickers are scripted. The main window is not built by init() but by the first
// Activate(), so a test can still change the settings before the program starts.
class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iconCarriesTipAndProgramIcon();
    void rightButtonShowsTheMenuWithChecksOfNow();
    void leftAndDoubleClickShowNothing();
    void backUpNowCopiesEveryActiveCourse();
    void versionBoxShowsTheVersionAndCloses();
    void courseCommandStopsTheCourseTimersWhileItsDialogIsOpen();
    void aTimeFaultWaitsUntilTheCourseDialogsBoxHasClosed();
    void exitAnsweredNoKeepsRunningYesEnds();
    void aClickOnANoticeOpensItsFile();

private:
    void Activate(QSystemTrayIcon::ActivationReason reason);
    // Opens the menu with the right button and picks `text` (empty: closes it with
    // Esc); `shown` receives what the menu showed.
    void Choose(const QString& text, QStringList* shown = nullptr);
    void SetActive(char letter, bool active);

    std::unique_ptr<testing::TempDir> m_dir;
    std::unique_ptr<settings::ProfileStore> m_store;
    std::unique_ptr<backup::RunLog> m_log;
    std::unique_ptr<backup::BackupEngine> m_engine;
    platform::SystemClock m_clock;
    // Outlives the objects that hold a reference to it, and is emptied by init() rather than built
    // anew.
    qttest::ScriptedBoxes m_boxes;
    std::unique_ptr<shell::qt::EventTarget> m_target;
    std::unique_ptr<shell::qt::QtTimers> m_timers;
    std::unique_ptr<shell::qt::QtEventPump> m_pump;
    std::unique_ptr<shell::qt::QtEventLoop> m_loop;
    std::unique_ptr<shell::qt::QtMessageBoxes> m_messageBoxes;
    std::unique_ptr<shell::qt::QtTray> m_tray;
    std::unique_ptr<shell::qt::QtModalWindows> m_windows;
    // Null until the first Activate(); cleanup() has to allow for that.
    std::unique_ptr<app::MainWindow> m_window;
};

// Runs before every test. The order matters: the engine needs the store and the log, and the
// timers, the loop and the tray need the event target.
void TrayTest::init() {
    m_dir = std::make_unique<testing::TempDir>();
    // The settings and the log live in the temporary folder, so each test starts without what an
    // earlier one wrote.
    m_store = std::make_unique<settings::ProfileStore>(*m_dir / "Harukopier.INI");
    m_log = std::make_unique<backup::RunLog>(*m_dir / "Harukopier.log");
    m_engine = std::make_unique<backup::BackupEngine>(*m_store, *m_log, m_clock);
    // Drops leftover answers, questions and hooks. A test that ended at a failed check may have
    // left a `whileAsked` that refers to its own locals, which are gone by now.
    m_boxes = {};
    m_target = std::make_unique<shell::qt::EventTarget>();
    m_timers = std::make_unique<shell::qt::QtTimers>(*m_target);
    m_pump = std::make_unique<shell::qt::QtEventPump>();
    m_loop = std::make_unique<shell::qt::QtEventLoop>(*m_target);
    m_messageBoxes = std::make_unique<shell::qt::QtMessageBoxes>(m_boxes);
    m_tray = std::make_unique<shell::qt::QtTray>(*m_target, shell::qt::ProgramIcon(), "Harukopier");
    m_windows = std::make_unique<shell::qt::QtModalWindows>(m_boxes, m_clock, QStringLiteral("Harukopier"));
    // A and C are the active courses that the menu and timer tests count on.
    SetActive('A', true);
    SetActive('C', true);
}

// Runs after every test, also after a failed one. The window is told of its end and the loop lets
// go of it before it is freed, so the loop is not left with a dangling pointer.
void TrayTest::cleanup() {
    if (m_window) {
        m_window->OnDestroy();
        m_loop->Connect(nullptr);
    }
    // Taken down in the reverse order of init(), because later objects hold references to earlier
    // ones. The folder goes last, as the settings file and the log lie in it.
    m_window.reset();
    m_windows.reset();
    m_tray.reset();
    m_messageBoxes.reset();
    m_loop.reset();
    m_pump.reset();
    m_timers.reset();
    m_target.reset();
    m_engine.reset();
    m_log.reset();
    m_store.reset();
    m_dir.reset();
}

// The letter completes the section name: 'A' gives "KobexProf A". If the write fails, QVERIFY
// records it and leaves only this helper, so the calling test goes on to its next line.
void TrayTest::SetActive(char letter, bool active) {
    QVERIFY(m_store->SetInt(std::string("KobexProf ") + letter, "page1_action", active ? 1 : 0).ok());
}

// The first call also builds, connects and starts the main window; later calls only send the
// click. Settings written before that first call are therefore in place when the program starts.
void TrayTest::Activate(QSystemTrayIcon::ActivationReason reason) {
    if (!m_window) {
        m_window = std::make_unique<app::MainWindow>(
            app::MainWindowServices{*m_store, *m_engine, *m_log, m_clock},
            app::FrontEnd{*m_timers, *m_pump, *m_messageBoxes, *m_tray, *m_windows, *m_loop}, "Harukopier");
        // Connected before Start(), so the loop already knows its window while Start() runs.
        m_loop->Connect(m_window.get());
        m_window->Start();
    }
    QVERIFY(m_tray->icon() != nullptr);
    // Emits the signal the desktop would cause, which spares the test from needing a real tray to
    // click in.
    emit m_tray->icon()->activated(reason);
}

// Listens for the menu, sends the right click, and waits until the menu has been shown and
// answered. A text that matches no item also ends in Esc: no command runs, and the caller notices
// by the missing effect.
void TrayTest::Choose(const QString& text, QStringList* shown) {
    QStringList seen;
    const auto connection =
        connect(m_tray.get(), &shell::qt::QtTray::popupMenuShown, this, [&seen, text](QMenu* menu) {
            seen = Describe(*menu);
            // The key press is put off to the next turn of the event loop, when the menu is ready
            // for keys. With the menu as context, the call is dropped if the menu is destroyed
            // first.
            QTimer::singleShot(0, menu, [menu, text] {
                for (QAction* action : menu->actions()) {
                    // An empty `text` must be ruled out explicitly, or it would match the first
                    // action without a text, such as a separator.
                    if (!text.isEmpty() && action->text() == text) {
                        // Return triggers the highlighted item, so the item is highlighted first.
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                QTest::keyClick(menu, Qt::Key_Escape);
            });
        });
    Activate(QSystemTrayIcon::Context);
    // The click is handed on from the event loop; the menu and its command run there.
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
    // `seen` is filled before the key is sent, so the wait above can end too early; this one gives
    // the key and the chosen command time to run.
    QTest::qWait(50);
    // The handler refers to the local `seen` and must not outlive this call. Left connected, it
    // would also answer the next menu a second time.
    disconnect(connection);
    if (shown != nullptr) {
        *shown = seen;
    }
}

void TrayTest::iconCarriesTipAndProgramIcon() {
    // Used only to get the main window started; no menu is wanted here.
    Activate(QSystemTrayIcon::Unknown);
    QCOMPARE(m_tray->icon()->toolTip(), QStringLiteral("Harukopier"));
    QVERIFY(!m_tray->icon()->icon().isNull());
    QVERIFY(!m_tray->icon()->contextMenu());  // the menu is built afresh at each right click
}

void TrayTest::rightButtonShowsTheMenuWithChecksOfNow() {
    // Courses A to G, then the commands, with checks on the two courses that init() made active.
    const QStringList expected{
        QStringLiteral("*A　コース"),
        QStringLiteral("B　コース"),
        QStringLiteral("*C　コース"),
        QStringLiteral("D　コース"),
        QStringLiteral("E　コース"),
        QStringLiteral("F　コース"),
        QStringLiteral("G　コース"),
        QStringLiteral("-"),
        QStringLiteral("今すぐバックアップ　!!"),
        QStringLiteral("バージョン情報"),
        QStringLiteral("-"),
        QStringLiteral("終了"),
    };
    // With an empty text Choose() closes the menu by Esc, so nothing but the display is tested.
    QStringList shown;
    Choose(QString(), &shown);
    QCOMPARE(shown, expected);

    // Read afresh at the next opening.
    SetActive('C', false);
    // Changed while the main window is running, so a list remembered from the start or from the
    // first opening would fail. Courses sit at 0 to 6: C is at 2 and G at 6.
    SetActive('G', true);
    Choose(QString(), &shown);
    QCOMPARE(shown.at(2), QStringLiteral("C　コース"));
    QCOMPARE(shown.at(6), QStringLiteral("*G　コース"));
}

void TrayTest::leftAndDoubleClickShowNothing() {
    int menus = 0;
    connect(m_tray.get(), &shell::qt::QtTray::popupMenuShown, this, [&menus](QMenu* menu) {
        ++menus;
        // An unexpected menu is closed at once, so that it is counted instead of holding up the
        // test.
        menu->close();
    });
    Activate(QSystemTrayIcon::Trigger);
    Activate(QSystemTrayIcon::DoubleClick);
    Activate(QSystemTrayIcon::MiddleClick);
    // A menu comes up from the event loop and not during the click, so a count taken right away
    // would prove nothing.
    QTest::qWait(300);
    QCOMPARE(menus, 0);
    QVERIFY(m_boxes.asked.empty());
}

void TrayTest::backUpNowCopiesEveryActiveCourse() {
    const std::filesystem::path source = *m_dir / "source";
    const std::filesystem::path dest = *m_dir / "dest";
    std::filesystem::create_directories(source / "sub");
    std::filesystem::create_directories(dest);
    testing::WriteFileBytes(source / "sub" / "notes.txt", "spring");
    // Leaves B as the only course set active here, so that what appears in the destination comes
    // from B.
    SetActive('A', false);
    SetActive('C', false);
    const std::vector<settings::ProfileWrite> courseB{
        {"KobexProf B", "page1_action", "1"},
        {"KobexProf B", "page1_radi_folder", "1"},
        {"KobexProf B", "page1_edi_moto", m_dir->Utf8("source")},
        {"KobexProf B", "page1_edi_saki", m_dir->Utf8("dest") + "/"},
    };
    // Written before the first Activate() inside Choose(), so B is fully set up when the main
    // window starts.
    QVERIFY(m_store->WriteBatch(courseB).ok());

    Choose(QStringLiteral("今すぐバックアップ　!!"));
    // The destination was created empty, so its first entry shows that the backup has begun to
    // write.
    QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::is_empty(dest), 10000);
    const std::filesystem::directory_entry copy = *std::filesystem::directory_iterator(dest);
    // The copy is a folder of its own whose name starts with the course letter's prefix; the
    // contents of "source" lie directly in it, without a "source" level.
    QVERIFY(copy.path().filename().string().starts_with("KobexB"));
    QCOMPARE(testing::ReadFileBytes(copy.path() / "sub" / "notes.txt"), std::string("spring"));
    // The default of -1 keeps a missing entry from passing as 1.
    QCOMPARE(m_store->GetInt("Kobex_root", "flag", -1), 1);
}

// Reads the box through its child widgets while it is open, then presses its button, found by the
// object name "ok".
void TrayTest::versionBoxShowsTheVersionAndCloses() {
    bool seen = false;
    QString text;
    bool hasIcon = false;
    // Armed before the command is chosen, because the box may open while Choose() is still
    // waiting.
    qttest::WhenShown<shell::qt::AboutBox>(
        [&](shell::qt::AboutBox* box) {
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                // The box may have a label that carries only the picture; skipping empty texts
                // keeps it from overwriting the version line.
                if (!label->text().isEmpty()) {
                    text = label->text();
                }
                // Or-ed together, so a later label without a picture does not undo an earlier
                // find.
                hasIcon = hasIcon || !label->pixmap().isNull();
            }
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        },
        &seen);
    Choose(QStringLiteral("バージョン情報"));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QCOMPARE(text, QStringLiteral("Harukopier Version 1.04"));
    QVERIFY(hasIcon);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The version box is a window of its own and must not go through the scripted message boxes.
    QVERIFY(m_boxes.asked.empty());
}

void TrayTest::courseCommandStopsTheCourseTimersWhileItsDialogIsOpen() {
    bool seen = false;
    // Starts as true, so the test fails if the dialog handler never sets it.
    bool timersRanMeanwhile = true;
    QString letter;
    qttest::WhenShown<shell::qt::CourseDialogWindow>(
        [&](shell::qt::CourseDialogWindow* dialog) {
            letter = qobject_cast<QLineEdit*>(dialog->Control(ui::id::kCourseLetterField))->text();
            // Asked while the dialog is open. Course C is active, so both of its timers would be
            // expected to run at any other time.
            timersRanMeanwhile = m_timers->IsActive({'C', schedule::TimerKind::Interval}) ||
                                 m_timers->IsActive({'C', schedule::TimerKind::Day});
            QTest::keyClick(dialog, Qt::Key_Escape);  // the scripted box answers Yes to the cancel question
        },
        &seen);
    Choose(QStringLiteral("C　コース"));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QCOMPARE(letter, QStringLiteral("C"));
    QVERIFY(!timersRanMeanwhile);
    // Exactly one question, the one raised by Esc; no other box may have come up.
    QCOMPARE(m_boxes.askedTexts(), QStringList{QStringLiteral("今の設定内容を破棄します。")});
    // C is still active: its interval timer at once, its day timer a second later.
    QTRY_VERIFY_WITH_TIMEOUT(m_timers->IsActive({'C', schedule::TimerKind::Interval}), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_timers->IsActive({'C', schedule::TimerKind::Day}), 5000);
    QCOMPARE(m_timers->Period({'C', schedule::TimerKind::Interval}), 60000);
    QCOMPARE(m_timers->Period({'C', schedule::TimerKind::Day}), 1000);
    QVERIFY(m_timers->IsActive({'A', schedule::TimerKind::Interval}));  // A kept its timers throughout
}

// The order under test is: C's dialog asks its question, A's tick arrives meanwhile, the question
// is answered, and only then the box about A appears.
void TrayTest::aTimeFaultWaitsUntilTheCourseDialogsBoxHasClosed() {
    // A backs up every minute but has no reference time: its tick is a fault for a box.
    const std::string a = "KobexProf A";
    QVERIFY(m_store->SetInt(a, settings::key::kByInterval, 1).ok());
    QVERIFY(m_store->SetInt(a, settings::key::kIntervalMinutes, 1).ok());
    QVERIFY(m_store->SetInt(a, settings::key::kIntervalCount, 1).ok());
    // Zero also means that the tick has not been sent yet.
    std::size_t boxesDuringTheQuestion = 0;
    m_boxes.whileAsked = [&] {
        // The box about A runs this hook as well; the check keeps it from sending a second tick.
        if (boxesDuringTheQuestion == 0) {
            m_window->OnTimer(
                {'A', schedule::TimerKind::Interval});  // A's tick arrives while C's dialog asks
            // The question is recorded before the hook runs, so the count is 1 if the fault is
            // held back; a box shown at once by OnTimer() would raise it to 2.
            boxesDuringTheQuestion = m_boxes.asked.size();
        }
    };
    bool seen = false;
    qttest::WhenShown<shell::qt::CourseDialogWindow>(
        [](shell::qt::CourseDialogWindow* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, &seen);
    Choose(QStringLiteral("C　コース"));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    // The second box comes after the dialog has closed, from the event loop, and so has to be
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.asked.size(), std::size_t{2}, 10000);
    QCOMPARE(boxesDuringTheQuestion, std::size_t{1});
    QCOMPARE(m_boxes.asked.at(0).text, QStringLiteral("今の設定内容を破棄します。"));
    QVERIFY(m_boxes.asked.at(1).text.contains(QStringLiteral("A　コース")));
    QCOMPARE(m_boxes.asked.at(1).icon, shell::qt::BoxIcon::Stop);
    // The hook refers to locals of this test and has to go before they do.
    m_boxes.whileAsked = nullptr;
}

void TrayTest::exitAnsweredNoKeepsRunningYesEnds() {
    // Used up by the first question; without it the scripted box would answer Yes.
    m_boxes.answers = {shell::qt::BoxAnswer::No};
    Choose(QStringLiteral("終了"));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.asked.size(), std::size_t{1}, 10000);
    QCOMPARE(m_boxes.asked.front().text, QStringLiteral("Harukopierを終了します。"));
    QCOMPARE(m_boxes.asked.front().buttons, shell::qt::BoxButtons::YesNo);
    QVERIFY(m_tray->icon() != nullptr);
    // After No both signs of a running program must hold: the icon is still there and no quit has
    // been asked for.
    QVERIFY(!m_loop->quitRequested());

    m_boxes.answers = {shell::qt::BoxAnswer::Yes};
    Choose(QStringLiteral("終了"));
    QTRY_VERIFY_WITH_TIMEOUT(m_loop->quitRequested(), 10000);
    // A confirmed exit also takes the icon away, without waiting for cleanup().
    QVERIFY(m_tray->icon() == nullptr);

    // The main loop would end now; leave Qt's quit state as a fresh loop finds it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void TrayTest::aClickOnANoticeOpensItsFile() {
    // No notification service here (the tests have no session bus): the balloon
    // beside the icon shows the notice, and a click on it opens the run log.
    OpenedFiles opened;
    // File links now go to `opened` instead of the desktop, so no program is started by the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    Activate(QSystemTrayIcon::Unknown);
    app::Notice notice;
    notice.title = "A\u3000コースのバックアップ";
    notice.text = "バックアップ元が見つからないため、バックアップできませんでした。";
    // The path is handed over as UTF-8 text; the check below turns it back into a file URL to
    // compare.
    notice.openOnClick = platform::Utf8FromPath(m_log->file());
    m_tray->ShowNotice(notice);
    // Emitted by hand, in place of a user's click on the balloon.
    emit m_tray->icon()->messageClicked();
    QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(notice.openOnClick))});

    // A notice with nothing to open: its click opens nothing.
    notice.openOnClick.clear();
    // Replaces the earlier notice, so this also shows that the old file is not opened again.
    m_tray->ShowNotice(notice);
    emit m_tray->icon()->messageClicked();
    // Allows time for a wrong opening to be recorded; the count must stay at the 1 from the first
    // click.
    QTest::qWait(50);
    QCOMPARE(opened.urls.size(), 1);
    // `opened` is a local object, so the handler has to be removed before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
