# Empty compiler generated dependencies file for schedule_bench.
# This may be replaced when dependencies are built.
