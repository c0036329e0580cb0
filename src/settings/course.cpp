/*
 * Searches the fixed course table from A to G; the pointers returned point into that table, so
 * they stay valid for the whole program and are not to be freed.
 */
#include "settings/course.h"

#include "settings/keys.h"

namespace harukopier::settings {

namespace {

template <class Match>
const Course* FindCourse(Match match) {
    for (const Course& course : kCourses) {
        if (match(course)) {
            return &course;
        }
    }
    return nullptr;
}

}  // namespace

const Course* CourseBySection(std::string_view section) {
    return FindCourse([section](const Course& c) { return c.section == section; });
}

const Course* CourseByIndex(int index) {
    return FindCourse([index](const Course& c) { return c.index == index; });
}

const Course* CourseByLetter(char letter) {
    return FindCourse([letter](const Course& c) { return c.letter == letter; });
}

// The letter is not checked: "H" gives a name for which CourseBySection returns nullptr.
std::string CourseSection(std::string_view letter) {
    std::string section(kCourseSectionPrefix);
    section += letter;
    return section;
}

}  // namespace harukopier::settings
