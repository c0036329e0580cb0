#pragma once
// Timers by identity on QTimer. A tick is delivered as OnTimer(id) on the event loop;
// while the thread is busy a timer has at most one tick waiting, as the window
// timers of the core's home platform do.

#include <QTimer>
#include <map>
#include <memory>

#include "schedule/timer_service.h"
#include "shell/qt/event_target.h"

namespace harukopier::shell::qt {

class QtTimers final : public schedule::TimerService {
public:
    explicit QtTimers(EventTarget& target) : m_target(target) {}

    void Arm(schedule::TimerId id, int periodMs) override;
    void Kill(schedule::TimerId id) override;

    // For tests: whether timer `id` runs, and its period.
    bool IsActive(schedule::TimerId id) const;
    int Period(schedule::TimerId id) const;

private:
    EventTarget& m_target;
    std::map<schedule::TimerId, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace harukopier::shell::qt
