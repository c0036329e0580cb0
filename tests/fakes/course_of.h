#pragma once
// The course of a letter of the table, for tests that name courses by letter.

#include "settings/course.h"

namespace harukopier::testing {

inline const settings::Course& CourseOf(char letter) {
    return *settings::CourseByLetter(letter);
}

}  // namespace harukopier::testing
