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
        items.push_back({course.menuCommandId, std::string(course.menuText), active, false});
    }
    items.push_back({0, {}, false, true});
    items.push_back({kCommandBackupNow, std::string(kMenuBackupNow), false, false});
    items.push_back({kCommandAbout, std::string(kMenuAbout), false, false});
    items.push_back({0, {}, false, true});
    items.push_back({kCommandExit, std::string(kMenuExit), false, false});
    return items;
}

}  // namespace harukopier::app
