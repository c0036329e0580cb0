#pragma once
// The state of the main window that a backup run uses: the tick time that names
// the copy folder, the seven run markers that refuse a second run of a course
// that is already running, and the hook that hands one waiting event on during a
// folder copy (so ticks and tray commands are served while a large tree copies).

#include <array>
#include <string>

#include "platform/calendar.h"

namespace harukopier::backup {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles at most one waiting event of the program's event loop, if any.
    virtual void PumpOne() = 0;
};

struct RunContext {
    platform::TimeValue now = 0;              // names the copy folder of the next run
    std::array<std::string, 7> runMarkers{};  // A..G: section name while running, letter after
    EventPump* pump = nullptr;                // null: no events are handed on
};

}  // namespace harukopier::backup
