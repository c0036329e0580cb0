
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/schedule/course_run.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/course_run.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/course_run.cpp.o.d"
  "/work/main/src/schedule/day_check.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/day_check.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/day_check.cpp.o.d"
  "/work/main/src/schedule/hour_moments.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/hour_moments.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/hour_moments.cpp.o.d"
  "/work/main/src/schedule/interval_check.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/interval_check.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/interval_check.cpp.o.d"
  "/work/main/src/schedule/outcome.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/outcome.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/outcome.cpp.o.d"
  "/work/main/src/schedule/scheduler.cpp" "src/schedule/CMakeFiles/harukopier_schedule.dir/scheduler.cpp.o" "gcc" "src/schedule/CMakeFiles/harukopier_schedule.dir/scheduler.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/backup/CMakeFiles/harukopier_backup.dir/DependInfo.cmake"
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
