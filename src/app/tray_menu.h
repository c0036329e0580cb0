#pragma once
// The tray icon's popup menu: its items described once, as data (the Windows
// program's menu resource is written from them at build time), and the menu as it
// is shown, built afresh at each opening with the courses' check marks.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/front_end.h"
#include "settings/course.h"
#include "settings/profile_store.h"

namespace harukopier::app {

// One item of the menu: its command and text; a separator has neither.
struct TrayMenuEntry {
    std::optional<Command> command;
    std::string_view text;
};

// The items in their order: the seven courses, a separator, back up now, version
// information, a separator, exit.
inline constexpr std::array<TrayMenuEntry, settings::kCourses.size() + 5> kTrayMenuEntries = [] {
    std::array<TrayMenuEntry, settings::kCourses.size() + 5> entries{};
    std::size_t next = 0;
    for (const settings::Course& course : settings::kCourses) {
        entries[next++] = {Command::OpenCourse(course.letter), course.menuText};
    }
    entries[next++] = {};
    entries[next++] = {Command::BackupNow(), "今すぐバックアップ\u3000!!"};
    entries[next++] = {Command::About(), "バージョン情報"};
    entries[next++] = {};
    entries[next] = {Command::Exit(), "終了"};
    return entries;
}();

// The menu as it opens now: a course is checked when its page1_action reads 1.
std::vector<MenuItem> BuildTrayMenu(const settings::ProfileStore& store);

}  // namespace harukopier::app
