#include "shell/qt/qt_timers.h"

namespace harukopier::shell::qt {

void QtTimers::Arm(schedule::TimerId id, int periodMs) {
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Precise: the day check looks for a moment between two ticks, so ticks
        // should not drift; the timers of all courses still wake the thread together
        // because they are armed together.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            m_target.Deliver("タイマー", [id](app::MainWindowEvents& window) { window.OnTimer(id); });
        });
    }
    timer->start(periodMs);  // restarts a running timer with the new period
}

void QtTimers::Kill(schedule::TimerId id) {
    const auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second->stop();
    }
}

bool QtTimers::IsActive(schedule::TimerId id) const {
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int QtTimers::Period(schedule::TimerId id) const {
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second->interval();
}

}  // namespace harukopier::shell::qt
