/*
 * Checks that the seven courses can be looked up by index, letter and section name, that all three
 * ways lead to the same object, and that other input gives a null pointer.
 */
#include "settings/course.h"

#include <gtest/gtest.h>

#include "settings/keys.h"

namespace harukopier::settings {
namespace {

TEST(CourseTest, EveryCourseIsFoundByEachOfItsIdentities) {
    for (int k = 1; k <= 7; ++k) {
        // Indexes count from 1, so 1 gives 'A' and 7 gives 'G'.
        const char letter = static_cast<char>('A' + k - 1);
        const Course* course = CourseByIndex(k);
        ASSERT_NE(course, nullptr);
        EXPECT_EQ(course->letter, letter);
        EXPECT_EQ(course->section, CourseSection(std::string(1, letter)));
        EXPECT_EQ(course->menuText, std::string(1, letter) + "\u3000コース");
        EXPECT_EQ(CourseByLetter(letter), course);
        EXPECT_EQ(CourseBySection(course->section), course);
    }
    EXPECT_EQ(CourseSection("C"), "KobexProf C");
    EXPECT_EQ(kRootSection, "Kobex_root");
}

TEST(CourseTest, AnythingElseIsNoCourse) {
    EXPECT_EQ(CourseByIndex(0), nullptr);
    EXPECT_EQ(CourseByIndex(8), nullptr);
    EXPECT_EQ(CourseByLetter('H'), nullptr);
    EXPECT_EQ(CourseByLetter('a'), nullptr);
    // Section names must match in full and in letter case.
    EXPECT_EQ(CourseBySection("kobexprof a"), nullptr);
    EXPECT_EQ(CourseBySection("KobexProf"), nullptr);
    EXPECT_EQ(CourseBySection("Kobex_root"), nullptr);
}

}  // namespace
}  // namespace harukopier::settings
