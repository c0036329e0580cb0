# Empty dependencies file for harukopier_schedule.
# This may be replaced when dependencies are built.
