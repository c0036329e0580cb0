#pragma once
// The state of the main window that a backup run uses: the tick time that names
// the copy folder, the seven run markers that refuse a second run of a course
// that is already running, and the hook that hands one waiting event on during a
// folder copy (so ticks and tray commands are served while a large tree copies).

#include <cstdint>
#include <string>

#include "platform/calendar.h"
#include "settings/course.h"

namespace harukopier::backup {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles at most one waiting event of the program's event loop, if any.
    virtual void PumpOne() = 0;
};

// Hears how far a running backup has got, so the program can show it.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    // The course's run has copied (or shared) `files` files of `bytes` bytes so
    // far. Called often: a listener shows only what it has time for.
    virtual void Progressed(char courseLetter, std::uint64_t files, std::uint64_t bytes) = 0;
    // The course's run has ended, whatever its result.
    virtual void Ended(char courseLetter) = 0;
};

struct RunContext {
    platform::TimeValue now = 0;                  // names the copy folder of the next run
    settings::PerCourse<std::string> runMarkers;  // A..G: section name while running, letter after
    EventPump* pump = nullptr;                    // null: no events are handed on
    RunProgress* progress = nullptr;              // null: nobody listens
    // Set when the program ends: a run stops at its next entry, keeps nothing
    // (its ".partial" folder goes at the course's next run) and records nothing.
    bool stopRequested = false;
};

}  // namespace harukopier::backup
