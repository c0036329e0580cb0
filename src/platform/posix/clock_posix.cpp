/*
 * Reads the system's wall clock in whole seconds, which jumps when the clock is set.
 */
#include <time.h>

#include "platform/clock.h"

namespace harukopier::platform {

TimeValue SystemClock::Now() const {
    return static_cast<TimeValue>(::time(nullptr));
}

}  // namespace harukopier::platform
