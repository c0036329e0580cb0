#pragma once
// The current time. Code that needs "now" takes a Clock so tests can move time.

#include "platform/calendar.h"

namespace harukopier::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeValue Now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimeValue Now() const override;
};

}  // namespace harukopier::platform
