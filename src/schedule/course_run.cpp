/*
 * Runs the backup engine once for a course and notes in the caller's Outcome whether the recorded
 * source time could be converted, then adds the run itself in either case.
 */
#include "schedule/course_run.h"

#include <string>
#include <utility>

#include "settings/time_keys.h"

namespace harukopier::schedule {

backup::RunResult RunCourse(CheckServices services, backup::RunContext& context,
                            const settings::Course& course, Outcome& outcome) {
    backup::RunReport report = services.engine.RunBackup(context, std::string(course.section));
    // Copied out now, because the report is moved into the outcome before the return.
    const backup::RunResult result = report.result;
    if (result == backup::RunResult::RecordedTimeInvalid) {
        outcome.faults.push_back(
            {&course, StoredTime::RecordedSource,
             settings::ReadTimeFields(services.store, course.section, settings::kRecordedSourceKeys)});
    } else {
        outcome.MarkConverted(course, StoredTime::RecordedSource);
    }
    outcome.runs.push_back({&course, std::move(report)});
    return result;
}

}  // namespace harukopier::schedule
