
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/app/problem_reporter.cpp" "src/app/CMakeFiles/harukopier_app.dir/problem_reporter.cpp.o" "gcc" "src/app/CMakeFiles/harukopier_app.dir/problem_reporter.cpp.o.d"
  "/work/main/src/app/report_texts.cpp" "src/app/CMakeFiles/harukopier_app.dir/report_texts.cpp.o" "gcc" "src/app/CMakeFiles/harukopier_app.dir/report_texts.cpp.o.d"
  "/work/main/src/app/tray_app.cpp" "src/app/CMakeFiles/harukopier_app.dir/tray_app.cpp.o" "gcc" "src/app/CMakeFiles/harukopier_app.dir/tray_app.cpp.o.d"
  "/work/main/src/app/tray_dlg.cpp" "src/app/CMakeFiles/harukopier_app.dir/tray_dlg.cpp.o" "gcc" "src/app/CMakeFiles/harukopier_app.dir/tray_dlg.cpp.o.d"
  "/work/main/src/app/tray_menu.cpp" "src/app/CMakeFiles/harukopier_app.dir/tray_menu.cpp.o" "gcc" "src/app/CMakeFiles/harukopier_app.dir/tray_menu.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/schedule/CMakeFiles/harukopier_schedule.dir/DependInfo.cmake"
  "/work/main/src/backup/CMakeFiles/harukopier_backup.dir/DependInfo.cmake"
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
