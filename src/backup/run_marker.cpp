#include "backup/run_marker.h"

namespace harukopier::backup {

RunMarker::RunMarker(RunContext& context, const settings::Course& course) {
    if (course.index < 1 || course.index > static_cast<int>(context.runMarkers.size())) {
        return;
    }
    std::string& marker = context.runMarkers.at(static_cast<std::size_t>(course.index - 1));
    const std::string_view section = course.section;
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
