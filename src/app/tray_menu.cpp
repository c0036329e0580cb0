#include "app/tray_menu.h"

#include <string>

#include "app/app_texts.h"
#include "settings/course.h"
#include "settings/keys.h"

namespace harukopier::app {

std::vector<MenuItem> BuildTrayMenu(const settings::ProfileStore& store) {
    std::vector<MenuItem> items;
    items.reserve(12);
    for (const settings::Course& course : settings::kCourses) {
        const bool active = store.GetInt(course.section, settings::key::kAction, 0) == 1;
        items.push_back({Command::OpenCourse(course.letter), std::string(course.menuText), active});
    }
    items.push_back({});
    items.push_back({Command::BackupNow(), std::string(kMenuBackupNow)});
    items.push_back({Command::About(), std::string(kMenuAbout)});
    items.push_back({});
    items.push_back({Command::Exit(), std::string(kMenuExit)});
    return items;
}

}  // namespace harukopier::app
