#pragma once
// The seven courses A..G and everything that identifies one.

#include <array>
#include <string>
#include <string_view>

namespace harukopier::settings {

struct Course {
    char letter;                // 'A'..'G'
    int index;                  // 1..7
    std::string_view section;   // "KobexProf A"
    int menuCommandId;          // tray-menu command that opens the course's settings
    std::string_view menuText;  // "A　コース" (ideographic space)
};

inline constexpr std::array<Course, 7> kCourses{{
    {'A', 1, "KobexProf A", 32780, "A\u3000コース"},
    {'B', 2, "KobexProf B", 32781, "B\u3000コース"},
    {'C', 3, "KobexProf C", 32782, "C\u3000コース"},
    {'D', 4, "KobexProf D", 32783, "D\u3000コース"},
    {'E', 5, "KobexProf E", 32788, "E\u3000コース"},
    {'F', 6, "KobexProf F", 32789, "F\u3000コース"},
    {'G', 7, "KobexProf G", 32790, "G\u3000コース"},
}};

// Lookups; nullptr when nothing matches. Section names compare exactly (case counts).
const Course* CourseBySection(std::string_view section);
const Course* CourseByIndex(int index);
const Course* CourseByLetter(char letter);
const Course* CourseByMenuCommand(int commandId);

// "KobexProf " + letter, as the settings dialog forms it.
std::string CourseSection(std::string_view letter);

}  // namespace harukopier::settings
