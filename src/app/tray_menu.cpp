/*
 * Turns the fixed table of menu entries into the items for one opening, with check marks read from
 * the settings at that moment.
 */
#include "app/tray_menu.h"

#include <string>

#include "settings/keys.h"

namespace harukopier::app {

std::vector<MenuItem> BuildTrayMenu(const settings::ProfileStore& store) {
    std::vector<MenuItem> items;
    items.reserve(kTrayMenuEntries.size());
    for (const TrayMenuEntry& entry : kTrayMenuEntries) {
        const settings::Course* course = entry.command && entry.command->verb == Command::Verb::OpenCourse
                                             ? settings::CourseByLetter(entry.command->courseLetter)
                                             : nullptr;
        // The null test comes first because separators and other commands have no section to read;
        // a missing setting counts as 0, unchecked.
        const bool checked =
            course != nullptr && store.GetInt(course->section, settings::key::kAction, 0) == 1;
        items.push_back({entry.command, std::string(entry.text), checked});
    }
    return items;
}

}  // namespace harukopier::app
