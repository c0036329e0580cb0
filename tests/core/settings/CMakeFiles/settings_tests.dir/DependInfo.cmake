
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/core/settings/course_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/course_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/course_test.cpp.o.d"
  "/work/main/tests/core/settings/ini_document_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/ini_document_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/ini_document_test.cpp.o.d"
  "/work/main/tests/core/settings/ini_text_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/ini_text_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/ini_text_test.cpp.o.d"
  "/work/main/tests/core/settings/nasty_files_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/nasty_files_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/nasty_files_test.cpp.o.d"
  "/work/main/tests/core/settings/profile_store_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/profile_store_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/profile_store_test.cpp.o.d"
  "/work/main/tests/core/settings/time_keys_test.cpp" "tests/core/settings/CMakeFiles/settings_tests.dir/time_keys_test.cpp.o" "gcc" "tests/core/settings/CMakeFiles/settings_tests.dir/time_keys_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/src/settings/CMakeFiles/harukopier_settings.dir/DependInfo.cmake"
  "/work/main/tests/fakes/CMakeFiles/harukopier_test_support.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
