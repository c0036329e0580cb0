#pragma once
// The main event loop and the one-event pump on QCoreApplication.
//
// Pumping: Qt has no call that hands on exactly one event. PumpOne runs one
// non-blocking pass of the event dispatcher (QCoreApplication::processEvents
// without a time budget): the events posted so far and the timers, sockets and
// window-system events that are ready at that moment, then it returns. That is the
// smallest step Qt offers; a folder copy calls it between entries, so ticks and
// tray clicks are served during a long copy, nested inside it.
//
// Quitting: QCoreApplication::exit ends every running loop, nested ones too, and
// is forgotten when no loop runs; RequestQuit therefore also remembers the
// request, so a quit asked for during the start-up backups ends the program as
// soon as they are done.

#include "app/front_end.h"
#include "backup/run_context.h"
#include "shell/qt/event_target.h"

namespace harukopier::shell::qt {

class QtEventPump final : public backup::EventPump {
public:
    void PumpOne() override;
};

class QtEventLoop final : public app::EventLoop {
public:
    explicit QtEventLoop(EventTarget& target) : m_target(target) {}

    void Connect(app::MainWindowEvents* window) override { m_target.Connect(window); }
    void RunEventLoop() override;
    void RequestQuit() override;

    bool quitRequested() const { return m_quitRequested; }

private:
    EventTarget& m_target;
    bool m_quitRequested = false;
};

}  // namespace harukopier::shell::qt
