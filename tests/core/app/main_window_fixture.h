#pragma once
// The main window's logic with a fake front end and clock, the real settings
// file, run log, backup engine and folders.

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "core/schedule/backup_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_front_end.h"
#include "fakes/test_support.h"
#include "settings/keys.h"

namespace harukopier::app {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { front.Connect(&dlg); }

    // The course whose run is in progress right now ('-' when none).
    char Running() {
        for (const settings::Course& course : settings::kCourses) {
            if (dlg.context().runMarkers[course] == course.section) {
                return course.letter;
            }
        }
        return '-';
    }

    // A course that is active and scheduled every day at `hour`.
    void EveryDayAt(char letter, const char* hour) {
        world.MakeFolderCourse(testing::CourseOf(letter));
        world.Set(
            testing::CourseOf(letter),
            {{settings::key::kByDay, "1"}, {settings::key::kEveryDay, "1"}, {settings::key::kHour, hour}});
    }

    testing::ScopedTimeZone zone{"JST-9"};
    testing::BackupWorld world;
    testing::FakeClock clock{testing::Local(2024, 7, 1, 8, 0, 0)};
    testing::FakeFrontEnd front;
    MainWindow dlg{{world.store, world.engine, world.log, clock}, front.frontEnd(), "Harukopier"};
};

}  // namespace harukopier::app
