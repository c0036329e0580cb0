/*
 * Claims a course's marker for the object's lifetime by writing the section name into it; the
 * destructor puts the idle text back.
 */
#include "backup/run_marker.h"

namespace harukopier::backup {

RunMarker::RunMarker(RunContext& context, const settings::Course& course) {
    std::string* found = context.runMarkers.Find(course);
    if (found == nullptr) {
        return;
    }
    std::string& marker = *found;
    const std::string_view section = course.section;
    // m_marker stays null here, so the refused object's destructor leaves the outer run's marker
    // alone.
    if (marker == section) {
        m_refused = true;
        return;
    }
    m_previous = marker;
    m_idleText = std::string(1, static_cast<char>(course.letter - 'A' + 'a'));
    marker = section;
    m_marker = &marker;
}

RunMarker::~RunMarker() {
    if (m_marker != nullptr) {
        *m_marker = m_idleText;
    }
}

}  // namespace harukopier::backup
