#pragma once
// Timers by id without a window system: records arming and killing in order.

#include <map>
#include <string>
#include <vector>

#include "schedule/timer_service.h"

namespace harukopier::testing {

class FakeTimers final : public schedule::TimerService {
public:
    std::vector<std::string> calls;  // "arm 1 60000", "kill 11"
    std::map<int, int> armed;        // id -> period

    void Arm(int id, int periodMs) override {
        armed[id] = periodMs;
        calls.push_back("arm " + std::to_string(id) + " " + std::to_string(periodMs));
    }
    void Kill(int id) override {
        armed.erase(id);
        calls.push_back("kill " + std::to_string(id));
    }
};

}  // namespace harukopier::testing
