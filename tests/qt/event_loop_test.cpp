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

#include "app/front_end.h"
#include "shell/qt/event_target.h"
#include "shell/qt/qt_event_loop.h"
#include "shell/qt/qt_timers.h"
#include "shell/qt/quit_signals.h"
#include "shell/qt/slot_barrier.h"

using namespace harukopier;

namespace {

// Records the ticks it gets; a test may give it more to do on a tick.
class RecordingWindow final : public app::MainWindowEvents {
public:
    void OnTimer(int id) override {
        ticks.push_back(id);
        if (onTick) {
            onTick(id);
        }
    }
    void OnTrayNotify(int /*mouseMessage*/) override {}
    bool OnCommand(int /*commandId*/) override { return false; }
    bool OnSysCommand(int /*commandId*/) override { return false; }

    std::vector<int> ticks;
    std::function<void(int)> onTick;
};

int Count(const std::vector<int>& ticks, int id) {
    return static_cast<int>(std::count(ticks.begin(), ticks.end(), id));
}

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
};

void EventLoopTest::ticksArriveByIdUntilKilled() {
    shell::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::QtTimers timers(target);
    timers.Arm(3, 20);
    timers.Arm(33, 20);
    QTRY_VERIFY(Count(window.ticks, 3) >= 3 && Count(window.ticks, 33) >= 3);
    timers.Kill(3);
    timers.Kill(99);  // never armed: nothing happens
    QVERIFY(!timers.IsActive(3));
    const int before = Count(window.ticks, 3);
    QTest::qWait(150);
    QCOMPARE(Count(window.ticks, 3), before);
    QVERIFY(timers.IsActive(33));
}

void EventLoopTest::armingAgainRestartsWithTheNewPeriod() {
    shell::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::QtTimers timers(target);
    timers.Arm(1, 60000);
    QCOMPARE(timers.Period(1), 60000);
    timers.Arm(1, 20);
    QCOMPARE(timers.Period(1), 20);
    QTRY_VERIFY(Count(window.ticks, 1) >= 2);
}

void EventLoopTest::nothingIsDeliveredWhileDisconnected() {
    shell::EventTarget target;
    RecordingWindow window;
    shell::QtTimers timers(target);
    timers.Arm(7, 10);
    QTest::qWait(100);
    target.Connect(&window);
    QTRY_VERIFY(!window.ticks.empty());
    target.Connect(nullptr);
    const std::size_t seen = window.ticks.size();
    QTest::qWait(100);
    QCOMPARE(window.ticks.size(), seen);
}

void EventLoopTest::pumpHandsOnTicksDuringALongRun() {
    // A tick of timer 1 starts a "copy" that pumps between its entries; timer 22
    // ticks meanwhile and is handled nested inside it.
    shell::EventTarget target;
    RecordingWindow window;
    target.Connect(&window);
    shell::QtTimers timers(target);
    shell::QtEventPump pump;
    bool nestedTickSeen = false;
    window.onTick = [&](int id) {
        if (id != 1) {
            return;
        }
        timers.Kill(1);
        timers.Arm(22, 10);
        QElapsedTimer copying;
        copying.start();
        while (!nestedTickSeen && copying.elapsed() < 10000) {
            pump.PumpOne();
            nestedTickSeen = Count(window.ticks, 22) > 0;
        }
    };
    timers.Arm(1, 10);
    QTRY_VERIFY(Count(window.ticks, 1) == 1);
    QVERIFY(nestedTickSeen);
}

void EventLoopTest::quitBeforeTheLoopRunsEndsItAtOnce() {
    shell::EventTarget target;
    shell::QtEventLoop loop(target);
    loop.RequestQuit();  // during the start-up backups, before the loop runs
    QElapsedTimer elapsed;
    elapsed.start();
    loop.RunEventLoop();
    QVERIFY(elapsed.elapsed() < 5000);
    QVERIFY(loop.quitRequested());
}

void EventLoopTest::quitFromANestedLoopEndsTheMainLoop() {
    shell::EventTarget target;
    RecordingWindow window;
    shell::QtEventLoop loop(target);
    loop.Connect(&window);
    shell::QtTimers timers(target);
    QDialog dialog;  // a modal dialog open when the quit comes (the signal path)
    bool dialogEnded = false;
    window.onTick = [&](int id) {
        timers.Kill(id);
        if (id == 5) {
            timers.Arm(6, 10);
            dialog.exec();
            dialogEnded = true;
        } else if (id == 6) {
            loop.RequestQuit();
        }
    };
    timers.Arm(5, 10);
    QElapsedTimer elapsed;
    elapsed.start();
    loop.RunEventLoop();
    QVERIFY(dialogEnded);
    QVERIFY(elapsed.elapsed() < 10000);
}

void EventLoopTest::anExceptionFromAHandlerIsReportedNotPropagated() {
    std::vector<std::string> reports;
    shell::SetSlotErrorReporter([&](const std::string& text) { reports.push_back(text); });
    shell::EventTarget target;
    RecordingWindow window;
    window.onTick = [](int) { throw std::runtime_error("invalid argument"); };
    target.Connect(&window);
    shell::QtTimers timers(target);
    timers.Arm(4, 10);
    QTRY_VERIFY(window.ticks.size() >= 2);  // the loop went on after the first throw
    timers.Kill(4);
    shell::SetSlotErrorReporter({});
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
    shell::QuitSignals quitSignals;
    QVERIFY(quitSignals.installed());
    QSignalSpy requested(&quitSignals, &shell::QuitSignals::quitRequested);
    QVERIFY(std::raise(signalNumber) == 0);
    QTRY_COMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), signalNumber);
    // After the first request the default action is back: a second signal would
    // end a stuck program at once.
    struct sigaction current {};
    QVERIFY(::sigaction(signalNumber, nullptr, &current) == 0);
    QVERIFY(current.sa_handler == SIG_DFL);
}

QTEST_MAIN(EventLoopTest)
#include "event_loop_test.moc"
