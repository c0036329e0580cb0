#pragma once
// The tray menu's command ids and the core's commands behind them. Free of
// <windows.h>, so that the tool that writes the menu resource at build time, which
// runs on the build machine, numbers the items as the program reads them.

#include <array>
#include <cstddef>
#include <optional>

#include "app/front_end.h"
#include "settings/course.h"

namespace harukopier::shell::win32 {

inline constexpr std::array<unsigned, settings::kCourses.size()> kCourseMenuIds{32780, 32781, 32782, 32783,
                                                                                32788, 32789, 32790};
inline constexpr unsigned kBackupNowMenuId = 32792;
inline constexpr unsigned kAboutMenuId = 32778;
inline constexpr unsigned kExitMenuId = 32779;

// The tray menu's command id for a core command: course A..G, back up now, about
// and exit. A close that was asked has no menu item (0).
inline constexpr unsigned MenuCommandId(app::Command command) {
    switch (command.verb) {
        case app::Command::Verb::OpenCourse:
            for (std::size_t place = 0; place < settings::kCourses.size(); ++place) {
                if (settings::kCourses[place].letter == command.courseLetter) {
                    return kCourseMenuIds[place];
                }
            }
            return 0;
        case app::Command::Verb::BackupNow:
            return kBackupNowMenuId;
        case app::Command::Verb::About:
            return kAboutMenuId;
        case app::Command::Verb::Exit:
            return kExitMenuId;
        case app::Command::Verb::CloseRequested:
            break;
    }
    return 0;
}

// The core's command behind a WM_COMMAND id of the tray menu; none for any other id.
inline constexpr std::optional<app::Command> CoreCommand(unsigned menuId) {
    for (const settings::Course& course : settings::kCourses) {
        if (menuId == MenuCommandId(app::Command::OpenCourse(course.letter))) {
            return app::Command::OpenCourse(course.letter);
        }
    }
    for (const app::Command command :
         {app::Command::BackupNow(), app::Command::About(), app::Command::Exit()}) {
        if (menuId == MenuCommandId(command)) {
            return command;
        }
    }
    return std::nullopt;
}

}  // namespace harukopier::shell::win32
