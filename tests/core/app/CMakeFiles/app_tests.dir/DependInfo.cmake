
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/core/app/backup_now_test.cpp" "tests/core/app/CMakeFiles/app_tests.dir/backup_now_test.cpp.o" "gcc" "tests/core/app/CMakeFiles/app_tests.dir/backup_now_test.cpp.o.d"
  "/work/main/tests/core/app/reports_test.cpp" "tests/core/app/CMakeFiles/app_tests.dir/reports_test.cpp.o" "gcc" "tests/core/app/CMakeFiles/app_tests.dir/reports_test.cpp.o.d"
  "/work/main/tests/core/app/startup_test.cpp" "tests/core/app/CMakeFiles/app_tests.dir/startup_test.cpp.o" "gcc" "tests/core/app/CMakeFiles/app_tests.dir/startup_test.cpp.o.d"
  "/work/main/tests/core/app/tray_app_test.cpp" "tests/core/app/CMakeFiles/app_tests.dir/tray_app_test.cpp.o" "gcc" "tests/core/app/CMakeFiles/app_tests.dir/tray_app_test.cpp.o.d"
  "/work/main/tests/core/app/tray_menu_test.cpp" "tests/core/app/CMakeFiles/app_tests.dir/tray_menu_test.cpp.o" "gcc" "tests/core/app/CMakeFiles/app_tests.dir/tray_menu_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/app/CMakeFiles/harukopier_app.dir/DependInfo.cmake"
  "/work/main/tests/core/schedule/CMakeFiles/harukopier_backup_world.dir/DependInfo.cmake"
  "/work/main/src/schedule/CMakeFiles/harukopier_schedule.dir/DependInfo.cmake"
  "/work/main/src/backup/CMakeFiles/harukopier_backup.dir/DependInfo.cmake"
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/tests/fakes/CMakeFiles/harukopier_test_support.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
