#pragma once
// One backup run of one course, noted in an Outcome.

#include "backup/backup_run.h"
#include "backup/run_context.h"
#include "schedule/check_services.h"
#include "schedule/outcome.h"
#include "settings/course.h"

namespace harukopier::schedule {

// Calls RunBackup for the course and adds the run to `outcome`; a recorded source
// time that cannot be converted is added as a fault with its stored fields.
backup::RunResult RunCourse(CheckServices services, backup::RunContext& context,
                            const settings::Course& course, Outcome& outcome);

}  // namespace harukopier::schedule
