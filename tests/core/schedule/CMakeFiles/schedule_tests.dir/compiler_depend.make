# Empty compiler generated dependencies file for schedule_tests.
# This may be replaced when dependencies are built.
