#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event loop,
// so the program ends in order (tray icon removed, lock released) instead of
// dying inside whatever it was doing. A signal handler may only do async-signal-safe
// work, so it writes the signal number into a pipe that a QSocketNotifier watches.
// After the first request the default actions are restored: a second signal of
// the same kind ends a program that is stuck at once.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "app/front_end.h"
#include "shell/qt/event_target.h"

namespace harukopier::shell::qt {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or a handler could not be set up (the signals then keep
    // their default action: the process ends, and the kernel frees the lock).
    bool installed() const { return m_installed; }

signals:
    void quitRequested(int signalNumber);

private:
    void OnPipeReadable();

    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A quit signal ends the program as the end of the session does: the main
// window hears it as its Cancel (every timer stops, a running copy stops at its
// next entry, no further run starts, the loop ends). Before a main window is
// connected, the loop is asked to end.
void EndOnQuitSignals(QuitSignals& quitSignals, EventTarget& target, app::EventLoop& loop);

}  // namespace harukopier::shell::qt
