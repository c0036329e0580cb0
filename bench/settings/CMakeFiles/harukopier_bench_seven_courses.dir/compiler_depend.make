# Empty compiler generated dependencies file for harukopier_bench_seven_courses.
# This may be replaced when dependencies are built.
