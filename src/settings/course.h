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
    int intervalTimerId;        // k
    int dayTimerId;             // 11 * k
};

inline constexpr std::array<Course, 7> kCourses{{
    {'A', 1, "KobexProf A", 32780, "A\u3000コース", 1, 11},
    {'B', 2, "KobexProf B", 32781, "B\u3000コース", 2, 22},
    {'C', 3, "KobexProf C", 32782, "C\u3000コース", 3, 33},
    {'D', 4, "KobexProf D", 32783, "D\u3000コース", 4, 44},
    {'E', 5, "KobexProf E", 32788, "E\u3000コース", 5, 55},
    {'F', 6, "KobexProf F", 32789, "F\u3000コース", 6, 66},
    {'G', 7, "KobexProf G", 32790, "G\u3000コース", 7, 77},
}};

// Lookups; nullptr when nothing matches. Section names compare exactly (case counts).
const Course* CourseBySection(std::string_view section);
const Course* CourseByIndex(int index);
const Course* CourseByLetter(char letter);
const Course* CourseByMenuCommand(int commandId);

// "KobexProf " + letter, as the settings dialog forms it.
std::string CourseSection(std::string_view letter);

}  // namespace harukopier::settings
