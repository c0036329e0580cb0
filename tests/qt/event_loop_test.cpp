// Timers by id, the one-event pump, quitting the loop, the slot barrier and the
// quit signals, on the real Qt event loop.

#include <QDialog>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/front_end.h"
#include "app/guarded_call.h"
#include "shell/qt/event_target.h"
#include "shell/qt/qt_event_loop.h"
#include "shell/qt/qt_timers.h"
#include "shell/qt/quit_signals.h"

using namespace harukopier;

namespace {

using schedule::TimerId;
using schedule::TimerKind;

// Records the ticks it gets; a test may give it more to do on a tick.
class RecordingWindow final : public app::MainWindowEvents {
public:
    void OnTimer(TimerId id) override {
        ticks.push_back(id);
        if (onTick) {
            onTick(id);
        }
    }
    void OnTrayClick(app::TrayClick /*click*/) override {}
    void OnCommand(app::Command command) override { commands.push_back(command); }

    std::vector<TimerId> ticks;
    std::vector<app::Command> commands;
    std::function<void(TimerId)> onTick;
};

int Count(const std::vector<TimerId>& ticks, TimerId id) {
    return static_cast<int>(std::count(ticks.begin(), ticks.end(), id));
}

constexpr TimerId kIntervalA{'A', TimerKind::Interval};
constexpr TimerId kDayB{'B', TimerKind::Day};
constexpr TimerId kIntervalC{'C', TimerKind::Interval};
constexpr TimerId kDayC{'C', TimerKind::Day};
constexpr TimerId kIntervalD{'D', TimerKind::Interval};
constexpr TimerId kIntervalE{'E', TimerKind::Interval};
constexpr TimerId kIntervalF{'F', TimerKind::Interval};
constexpr TimerId kIntervalG{'G', TimerKind::Interval};
constexpr TimerId kDayArmG{'G', TimerKind::DelayedDayArm};

}  // namespace

class EventLoopTest : public QObject {
    Q_OBJECT

private slots:
    void ticksArriveByIdUntilKilled();
    void armingAgainRestartsWithTheNewPeriod();
    void nothingIsDeliveredWhileDisconnected();
    void pumpHandsOnTicksDuringALongRun();
    void quitBeforeTheLoopRunsEndsItAtOnce();
    void quitFromANestedLoopEndsTheMainLoop();
    void anExceptionFromAHandlerIsReportedNotPropagated();
    void quitSignalsArriveOnTheLoopOnce_data();
    void quitSignalsArriveOnTheLoopOnce();
    void aQuitSignalEndsThroughTheMainWindow();
};

void EventLoopTest::ticksArriveByIdUntilKilled() {
    shell::qt::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::qt::QtTimers timers(target);
    timers.Arm(kIntervalC, 20);
    timers.Arm(kDayC, 20);
    QTRY_VERIFY(Count(window.ticks, kIntervalC) >= 3 && Count(window.ticks, kDayC) >= 3);
    timers.Kill(kIntervalC);
    timers.Kill(kDayArmG);  // never armed: nothing happens
    QVERIFY(!timers.IsActive(kIntervalC));
    const int before = Count(window.ticks, kIntervalC);
    QTest::qWait(150);
    QCOMPARE(Count(window.ticks, kIntervalC), before);
    QVERIFY(timers.IsActive(kDayC));
}

void EventLoopTest::armingAgainRestartsWithTheNewPeriod() {
    shell::qt::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::qt::QtTimers timers(target);
    timers.Arm(kIntervalA, 60000);
    QCOMPARE(timers.Period(kIntervalA), 60000);
    timers.Arm(kIntervalA, 20);
    QCOMPARE(timers.Period(kIntervalA), 20);
    QTRY_VERIFY(Count(window.ticks, kIntervalA) >= 2);
}

void EventLoopTest::nothingIsDeliveredWhileDisconnected() {
    shell::qt::EventTarget target;
    RecordingWindow window;
    shell::qt::QtTimers timers(target);
    timers.Arm(kIntervalG, 10);
    QTest::qWait(100);
    target.Connect(&window);
    QTRY_VERIFY(!window.ticks.empty());
    target.Connect(nullptr);
    const std::size_t seen = window.ticks.size();
    QTest::qWait(100);
    QCOMPARE(window.ticks.size(), seen);
}

void EventLoopTest::pumpHandsOnTicksDuringALongRun() {
    // A tick of A's interval timer starts a "copy" that pumps between its entries;
    // B's day timer ticks meanwhile and is handled nested inside it.
    shell::qt::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::qt::QtTimers timers(target);
    shell::qt::QtEventPump pump;
    bool nestedTickSeen = false;
    window.onTick = [&](TimerId id) {
        if (id != kIntervalA) {
            return;
        }
        timers.Kill(kIntervalA);
        timers.Arm(kDayB, 10);
        QElapsedTimer copying;
        copying.start();
        while (!nestedTickSeen && copying.elapsed() < 10000) {
            pump.PumpOne();
            nestedTickSeen = Count(window.ticks, kDayB) > 0;
        }
    };
    timers.Arm(kIntervalA, 10);
    QTRY_VERIFY(Count(window.ticks, kIntervalA) == 1);
    QVERIFY(nestedTickSeen);
}

void EventLoopTest::quitBeforeTheLoopRunsEndsItAtOnce() {
    shell::qt::EventTarget target;
    shell::qt::QtEventLoop loop(target);
    loop.RequestQuit();  // during the start-up backups, before the loop runs
    QElapsedTimer elapsed;
    elapsed.start();
    loop.RunEventLoop();
    QVERIFY(elapsed.elapsed() < 5000);
    QVERIFY(loop.quitRequested());
}

void EventLoopTest::quitFromANestedLoopEndsTheMainLoop() {
    shell::qt::EventTarget target;
    RecordingWindow window;
    shell::qt::QtEventLoop loop(target);
    loop.Connect(&window);
    shell::qt::QtTimers timers(target);
    QDialog dialog;  // a modal dialog open when the quit comes (the signal path)
    bool dialogEnded = false;
    window.onTick = [&](TimerId id) {
        timers.Kill(id);
        if (id == kIntervalE) {
            timers.Arm(kIntervalF, 10);
            dialog.exec();
            dialogEnded = true;
        } else if (id == kIntervalF) {
            loop.RequestQuit();
        }
    };
    timers.Arm(kIntervalE, 10);
    QElapsedTimer elapsed;
    elapsed.start();
    loop.RunEventLoop();
    QVERIFY(dialogEnded);
    QVERIFY(elapsed.elapsed() < 10000);
}

void EventLoopTest::anExceptionFromAHandlerIsReportedNotPropagated() {
    std::vector<std::string> reports;
    app::SetErrorReporter([&](const std::string& text) { reports.push_back(text); });
    shell::qt::EventTarget target;
    RecordingWindow window;
    window.onTick = [](TimerId) { throw std::runtime_error("invalid argument"); };
    target.Connect(&window);
    shell::qt::QtTimers timers(target);
    timers.Arm(kIntervalD, 10);
    QTRY_VERIFY(window.ticks.size() >= 2);  // the loop went on after the first throw
    timers.Kill(kIntervalD);
    app::SetErrorReporter({});
    QVERIFY(!reports.empty());
    QCOMPARE(reports.front(), std::string("タイマー: invalid argument"));
}

void EventLoopTest::quitSignalsArriveOnTheLoopOnce_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void EventLoopTest::quitSignalsArriveOnTheLoopOnce() {
    QFETCH(int, signalNumber);
    shell::qt::QuitSignals quitSignals;
    QVERIFY(quitSignals.installed());
    QSignalSpy requested(&quitSignals, &shell::qt::QuitSignals::quitRequested);
    QVERIFY(std::raise(signalNumber) == 0);
    QTRY_COMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), signalNumber);
    // After the first request the default action is back: a second signal would
    // end a stuck program at once.
    struct sigaction current {};
    QVERIFY(::sigaction(signalNumber, nullptr, &current) == 0);
    QVERIFY(current.sa_handler == SIG_DFL);
}

void EventLoopTest::aQuitSignalEndsThroughTheMainWindow() {
    // The main window hears the signal as its Cancel (as the end of the session):
    // it stops its timers and its copy before the loop ends.
    shell::qt::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::qt::QtEventLoop loop(target);
    {
        shell::qt::QuitSignals quitSignals;
        shell::qt::EndOnQuitSignals(quitSignals, target, loop);
        QVERIFY(std::raise(SIGTERM) == 0);
        QTRY_COMPARE(window.commands, std::vector<app::Command>{app::Command::CloseRequested()});
        QVERIFY2(!loop.quitRequested(), "the window ends the loop itself");
    }
    // Before a main window is connected, the loop is asked to end at once.
    target.Connect(nullptr);
    shell::qt::QuitSignals quitSignals;
    shell::qt::EndOnQuitSignals(quitSignals, target, loop);
    QVERIFY(std::raise(SIGINT) == 0);
    QTRY_VERIFY(loop.quitRequested());
    QCOMPARE(window.commands.size(), std::size_t{1});
    QTimer::singleShot(0,
                       [] { QCoreApplication::exit(0); });  // leave Qt's quit state as a fresh loop finds it
    QCoreApplication::exec();
}

QTEST_MAIN(EventLoopTest)
#include "event_loop_test.moc"
