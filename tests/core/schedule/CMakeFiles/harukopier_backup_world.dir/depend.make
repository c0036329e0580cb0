# Empty dependencies file for harukopier_backup_world.
# This may be replaced when dependencies are built.
