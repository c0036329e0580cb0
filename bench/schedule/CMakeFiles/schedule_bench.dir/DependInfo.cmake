
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/bench/schedule/schedule_bench.cpp" "bench/schedule/CMakeFiles/schedule_bench.dir/schedule_bench.cpp.o" "gcc" "bench/schedule/CMakeFiles/schedule_bench.dir/schedule_bench.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/app/CMakeFiles/harukopier_app.dir/DependInfo.cmake"
  "/work/main/src/schedule/CMakeFiles/harukopier_schedule.dir/DependInfo.cmake"
  "/work/main/src/backup/CMakeFiles/harukopier_backup.dir/DependInfo.cmake"
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
