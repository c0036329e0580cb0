#pragma once
// The seven courses A..G and everything that identifies one.

#include <array>
#include <cstddef>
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

// One value for each course of the table, A..G, reached by the course (or by its
// place, 0 = A). Reaching a course outside the table throws; Find says nullptr.
template <class T>
class PerCourse {
public:
    T& operator[](const Course& course) { return m_values.at(Place(course)); }
    const T& operator[](const Course& course) const { return m_values.at(Place(course)); }
    T& operator[](std::size_t place) { return m_values.at(place); }
    const T& operator[](std::size_t place) const { return m_values.at(place); }
    T* Find(const Course& course) { return InTable(course) ? &m_values[Place(course)] : nullptr; }

    auto begin() { return m_values.begin(); }
    auto end() { return m_values.end(); }
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

private:
    static bool InTable(const Course& course) {
        return course.index >= 1 && static_cast<std::size_t>(course.index) <= kCourses.size();
    }
    static std::size_t Place(const Course& course) { return static_cast<std::size_t>(course.index - 1); }

    std::array<T, kCourses.size()> m_values{};
};

// Lookups; nullptr when nothing matches. Section names compare exactly (case counts).
const Course* CourseBySection(std::string_view section);
const Course* CourseByIndex(int index);
const Course* CourseByLetter(char letter);

// "KobexProf " + letter, as the settings dialog forms it.
std::string CourseSection(std::string_view letter);

}  // namespace harukopier::settings
