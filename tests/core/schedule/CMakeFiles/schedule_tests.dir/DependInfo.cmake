
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/core/schedule/day_check_test.cpp" "tests/core/schedule/CMakeFiles/schedule_tests.dir/day_check_test.cpp.o" "gcc" "tests/core/schedule/CMakeFiles/schedule_tests.dir/day_check_test.cpp.o.d"
  "/work/main/tests/core/schedule/dst_test.cpp" "tests/core/schedule/CMakeFiles/schedule_tests.dir/dst_test.cpp.o" "gcc" "tests/core/schedule/CMakeFiles/schedule_tests.dir/dst_test.cpp.o.d"
  "/work/main/tests/core/schedule/interval_check_test.cpp" "tests/core/schedule/CMakeFiles/schedule_tests.dir/interval_check_test.cpp.o" "gcc" "tests/core/schedule/CMakeFiles/schedule_tests.dir/interval_check_test.cpp.o.d"
  "/work/main/tests/core/schedule/scheduler_test.cpp" "tests/core/schedule/CMakeFiles/schedule_tests.dir/scheduler_test.cpp.o" "gcc" "tests/core/schedule/CMakeFiles/schedule_tests.dir/scheduler_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/schedule/CMakeFiles/harukopier_schedule.dir/DependInfo.cmake"
  "/work/main/tests/core/schedule/CMakeFiles/harukopier_backup_world.dir/DependInfo.cmake"
  "/work/main/src/backup/CMakeFiles/harukopier_backup.dir/DependInfo.cmake"
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/tests/fakes/CMakeFiles/harukopier_test_support.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
