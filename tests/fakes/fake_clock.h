#pragma once
// A clock that stands still until the test moves it.

#include "platform/clock.h"

namespace harukopier::testing {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(platform::TimeValue now = 0) : m_now(now) {}
    platform::TimeValue Now() const override { return m_now; }
    void Set(platform::TimeValue now) { m_now = now; }
    void Advance(platform::TimeValue seconds) { m_now += seconds; }

private:
    platform::TimeValue m_now;
};

}  // namespace harukopier::testing
