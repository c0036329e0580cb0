#pragma once
// What the schedule checks work with: the settings file and the backup engine.

#include "backup/backup_run.h"
#include "settings/profile_store.h"

namespace harukopier::schedule {

struct CheckServices {
    settings::ProfileStore& store;
    backup::BackupEngine& engine;
};

}  // namespace harukopier::schedule
