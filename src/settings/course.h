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
    std::string_view menuText;  // "A　コース" (ideographic space)
};

inline constexpr std::array<Course, 7> kCourses{{
    {'A', 1, "KobexProf A", "A\u3000コース"},
    {'B', 2, "KobexProf B", "B\u3000コース"},
    {'C', 3, "KobexProf C", "C\u3000コース"},
    {'D', 4, "KobexProf D", "D\u3000コース"},
    {'E', 5, "KobexProf E", "E\u3000コース"},
    {'F', 6, "KobexProf F", "F\u3000コース"},
    {'G', 7, "KobexProf G", "G\u3000コース"},
}};

// Lookups; nullptr when nothing matches. Section names compare exactly (case counts).
const Course* CourseBySection(std::string_view section);
const Course* CourseByIndex(int index);
const Course* CourseByLetter(char letter);

// "KobexProf " + letter, as the settings dialog forms it.
std::string CourseSection(std::string_view letter);

}  // namespace harukopier::settings
