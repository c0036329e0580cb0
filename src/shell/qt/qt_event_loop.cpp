#include "shell/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace harukopier::shell::qt {

void QtEventPump::PumpOne() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::RunEventLoop() {
    if (m_quitRequested) {
        return;
    }
    QCoreApplication::exec();
}

void QtEventLoop::RequestQuit() {
    m_quitRequested = true;
    // exit(), not quit(): quit() first closes every window, which would ask an open
    // course dialog's cancel question and could refuse to end the program.
    QCoreApplication::exit(0);
}

}  // namespace harukopier::shell::qt
