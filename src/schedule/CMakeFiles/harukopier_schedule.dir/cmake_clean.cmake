file(REMOVE_RECURSE
  "CMakeFiles/harukopier_schedule.dir/course_run.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/course_run.cpp.o.d"
  "CMakeFiles/harukopier_schedule.dir/day_check.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/day_check.cpp.o.d"
  "CMakeFiles/harukopier_schedule.dir/hour_moments.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/hour_moments.cpp.o.d"
  "CMakeFiles/harukopier_schedule.dir/interval_check.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/interval_check.cpp.o.d"
  "CMakeFiles/harukopier_schedule.dir/outcome.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/outcome.cpp.o.d"
  "CMakeFiles/harukopier_schedule.dir/scheduler.cpp.o"
  "CMakeFiles/harukopier_schedule.dir/scheduler.cpp.o.d"
  "libharukopier_schedule.a"
  "libharukopier_schedule.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/harukopier_schedule.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
