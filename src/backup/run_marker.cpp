#include "backup/run_marker.h"

#include "settings/course.h"

namespace harukopier::backup {

RunMarker::RunMarker(RunContext& context, std::string_view section) {
    const settings::Course* course = settings::CourseBySection(section);
    if (course == nullptr) {
        return;
    }
    std::string& marker = context.m_runMarkers.at(static_cast<std::size_t>(course->index - 1));
    if (marker == section) {
        m_refused = true;
        return;
    }
    marker = section;
    m_marker = &marker;
    m_idleLetter = static_cast<char>(course->letter - 'A' + 'a');
}

RunMarker::~RunMarker() {
    if (m_marker != nullptr) {
        *m_marker = std::string(1, m_idleLetter);
    }
}

}  // namespace harukopier::backup
