#pragma once
// The run marker of a course for the length of one run: it holds the section
// name while the run is in progress (so a nested run of the same course is
// refused) and the course letter in lower case once the run is over.

#include <string>

#include "backup/run_context.h"
#include "settings/course.h"

namespace harukopier::backup {

class RunMarker {
public:
    // A course outside the table's indexes 1..7 uses no marker.
    RunMarker(RunContext& context, const settings::Course& course);
    ~RunMarker();
    RunMarker(const RunMarker&) = delete;
    RunMarker& operator=(const RunMarker&) = delete;

    // True when a run of the course is already in progress further up the call stack.
    bool refused() const { return m_refused; }
    // The run ended without doing anything: the marker gets back the text it held before.
    void LeaveAsItWas() { m_idleText = m_previous; }

private:
    std::string* m_marker = nullptr;
    std::string m_previous;
    std::string m_idleText;
    bool m_refused = false;
};

}  // namespace harukopier::backup
