#pragma once
// Timers by identity without a window system: records arming and killing in order.

#include <map>
#include <string>
#include <vector>

#include "schedule/timer_service.h"

namespace harukopier::testing {

inline schedule::TimerId IntervalTimer(char courseLetter) {
    return {courseLetter, schedule::TimerKind::Interval};
}
inline schedule::TimerId DayTimer(char courseLetter) {
    return {courseLetter, schedule::TimerKind::Day};
}
inline schedule::TimerId DelayedDayArmTimer(char courseLetter) {
    return {courseLetter, schedule::TimerKind::DelayedDayArm};
}
// A timer of no course: its tick only sets the tick time.
inline schedule::TimerId NoCourseTimer() {
    return {'H', schedule::TimerKind::Interval};
}

// "A interval", "A day", "A day-arm".
inline std::string TimerText(schedule::TimerId id) {
    std::string text(1, id.courseLetter);
    switch (id.kind) {
        case schedule::TimerKind::Interval:
            return text + " interval";
        case schedule::TimerKind::Day:
            return text + " day";
        case schedule::TimerKind::DelayedDayArm:
            return text + " day-arm";
    }
    return text + " ?";
}

class FakeTimers final : public schedule::TimerService {
public:
    std::vector<std::string> calls;          // "arm A interval 60000", "kill A day"
    std::map<schedule::TimerId, int> armed;  // id -> period

    void Arm(schedule::TimerId id, int periodMs) override {
        armed[id] = periodMs;
        calls.push_back("arm " + TimerText(id) + " " + std::to_string(periodMs));
    }
    void Kill(schedule::TimerId id) override {
        armed.erase(id);
        calls.push_back("kill " + TimerText(id));
    }
};

}  // namespace harukopier::testing
