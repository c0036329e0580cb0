/*
 * Carries a quit signal out of the signal handler and into Qt's event loop. The constructor makes
 * a pipe, installs the handlers and then watches the read end; the handler writes one byte, and
 * OnPipeReadable drains the pipe and emits quitRequested. EndOnQuitSignals turns that into a
 * command for the main window or a request to the loop. Teardown runs in the order notifier,
 * handlers, pipe, so nothing uses a closed descriptor.
 */
#include "shell/qt/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace harukopier::shell::qt {
namespace {

// Each number fits the single byte sent through the pipe, and none is 0, which OnPipeReadable
// takes as "nothing read".
constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe is process-wide because a signal handler can reach nothing else.
// Only one QuitSignals exists at a time; it owns both ends.
int g_pipeRead = -1;
int g_pipeWrite = -1;

extern "C" void OnQuitSignal(int signalNumber) {
    // write() may change errno, and the interrupted code may be just about to read its own.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending request; losing this byte is harmless.
    [[maybe_unused]] const ssize_t written = ::write(g_pipeWrite, &byte, 1);
    errno = savedErrno;
}

void RestoreDefaultActions() {
    for (const int s : kQuitSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
}

void ClosePipe() {
    if (g_pipeRead >= 0) {
        ::close(g_pipeRead);
    }
    if (g_pipeWrite >= 0) {
        ::close(g_pipeWrite);
    }
    g_pipeRead = g_pipeWrite = -1;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (g_pipeRead >= 0) {
        return;  // another instance already owns the handlers
    }
    std::array<int, 2> fds{-1, -1};
    // Non-blocking serves both ends: the handler cannot hang on a full pipe, and the drain loop
    // stops when the pipe is empty. O_CLOEXEC keeps the descriptors out of programs started by
    // exec.
    if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // Set before any handler is installed, because a signal can arrive straight after sigaction.
    g_pipeRead = fds[0];
    g_pipeWrite = fds[1];
    for (const int s : kQuitSignals) {
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(s, &action, nullptr) != 0) {
            // If the second call fails, SIGTERM already has the handler; it is taken back before
            // the pipe closes.
            RestoreDefaultActions();
            ClosePipe();
            return;
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipeRead, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::OnPipeReadable);
    m_installed = true;
}

QuitSignals::~QuitSignals() {
    if (!m_installed) {
        return;
    }
    m_notifier.reset();
    RestoreDefaultActions();
    ClosePipe();
}

void QuitSignals::OnPipeReadable() {
    unsigned char byte = 0;
    int last = 0;
    // Several signals collapse into one request: bytes 15 and 2 leave `last` at 2 and emit once.
    while (::read(g_pipeRead, &byte, 1) == 1) {
        last = byte;
    }
    if (last == 0) {
        return;
    }
    RestoreDefaultActions();
    emit quitRequested(last);
}

void EndOnQuitSignals(QuitSignals& quitSignals, EventTarget& target, app::EventLoop& loop) {
    // Using quitSignals as context ends the connection with it; target and loop are held by
    // reference and must live as long.
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &quitSignals,
                     [&target, &loop](int /*signalNumber*/) {
                         if (!target.connected()) {
                             loop.RequestQuit();
                             return;
                         }
                         target.Deliver("終了の合図", [](app::MainWindowEvents& window) {
                             window.OnCommand(app::Command::CloseRequested());
                         });
                     });
}

}  // namespace harukopier::shell::qt
