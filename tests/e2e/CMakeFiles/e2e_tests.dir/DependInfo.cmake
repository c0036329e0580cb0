
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/e2e/e2e_test.cpp" "tests/e2e/CMakeFiles/e2e_tests.dir/e2e_test.cpp.o" "gcc" "tests/e2e/CMakeFiles/e2e_tests.dir/e2e_test.cpp.o.d"
  "/work/main/tests/e2e/program_run.cpp" "tests/e2e/CMakeFiles/e2e_tests.dir/program_run.cpp.o" "gcc" "tests/e2e/CMakeFiles/e2e_tests.dir/program_run.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/tests/fakes/CMakeFiles/harukopier_test_support.dir/DependInfo.cmake"
  "/work/main/src/platform/CMakeFiles/harukopier_platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
