/*
 * Builds the contents of the benchmark settings file as a list of writes, then derives the list of
 * reads from that same list, so both cover the same keys in the same order. Each course gets its
 * reference times, one value per key bound in the settings dialog, and its recorded source times.
 * Values depend on the course and the key, and the base time is a constant instead of the clock.
 */
#include "seven_courses.h"

#include <string_view>

#include "settings/course.h"
#include "settings/keys.h"
#include "settings/time_keys.h"
#include "ui/course_dialog/course_dialog.h"

namespace harukopier::bench {

namespace {

// Keys that the settings dialog reads back as text; every other key is an integer.
bool IsTextKey(std::string_view key) {
    namespace k = settings::key;
    // Being a number doesn't decide it: "45" and "100" are read as text too. A key not listed here
    // is read with GetInt.
    return key == k::kSource || key == k::kDestination || key == k::kIntervalCount ||
           key == k::kDayInterval || key == k::kCountLimit || key == k::kCapacityLimit;
}

std::string ValueFor(const settings::Course& course, std::string_view key) {
    namespace k = settings::key;
    const bool japanese = course.index % 2 == 1;  // A, C, E, G hold Japanese paths
    const std::string letter(1, course.letter);
    if (key == k::kSource) {
        return japanese ? "C:\\Users\\haru\\ドキュメント\\報告書" + letter +
                              ".doc????C:\\Users\\haru\\表計算\\予算" + letter +
                              ".xls????C:\\Users\\haru\\ソフト\\能力表.txt"
                        : "D:\\Projects\\course" + letter + "\\";
    }
    if (key == k::kDestination) {
        return japanese ? "E:\\バックアップ\\" + letter + "\\" : "F:\\Backup\\" + letter + "\\";
    }
    if (key == k::kIntervalCount) {
        return "45";
    }
    if (key == k::kDayInterval) {
        return "3";
    }
    if (key == k::kCountLimit) {
        return "100";
    }
    if (key == k::kCapacityLimit) {
        return "20";
    }
    if (key == k::kWeekday) {
        return "7";
    }
    if (key == k::kHour) {
        return "23";
    }
    // The remaining keys depend on the course alone: "0" for indexes 3 and 6, "1" for the others.
    return course.index % 3 == 0 ? "0" : "1";
}

}  // namespace

std::vector<settings::ProfileWrite> SevenCourseWrites() {
    std::vector<settings::ProfileWrite> writes;
    writes.push_back({std::string(settings::kRootSection), std::string(settings::kForceFlagKey), "1"});
    const platform::TimeValue saved = 1088985788;  // 2004-07-05 00:03:08 UTC
    for (const settings::Course& course : settings::kCourses) {
        const std::string section(course.section);
        for (const auto* group : {&settings::kIntervalReferenceKeys, &settings::kDayReferenceKeys}) {
            // Each course is saved an hour after the one before: index 1 gives 1088989388, index 7
            // gives 1089010988. The loop variable isn't const so that the strings can be moved out
            // of the temporary list.
            for (auto& write : settings::TimeGroupWrites(section, *group,
                                                         saved + platform::TimeValue{course.index} * 3600)) {
                writes.push_back(std::move(write));
            }
        }
        for (const ui::SettingBinding& binding : ui::CourseSettingBindings()) {
            writes.push_back({section, std::string(binding.key), ValueFor(course, binding.key)});
        }
        // One day before the base time, 1088899388, and the same for every course.
        for (auto& write : settings::TimeGroupWrites(section, settings::kRecordedSourceKeys, saved - 86400)) {
            writes.push_back(std::move(write));
        }
    }
    return writes;
}

std::vector<BenchRead> SevenCourseReads() {
    std::vector<BenchRead> reads;
    for (const auto& write : SevenCourseWrites()) {
        // One read per write, the root section's flag included; a key written twice would also be
        // read twice.
        reads.push_back({write.section, write.key, !IsTextKey(write.key)});
    }
    return reads;
}

}  // namespace harukopier::bench
