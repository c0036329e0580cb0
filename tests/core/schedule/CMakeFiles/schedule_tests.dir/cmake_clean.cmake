file(REMOVE_RECURSE
  "CMakeFiles/schedule_tests.dir/day_check_test.cpp.o"
  "CMakeFiles/schedule_tests.dir/day_check_test.cpp.o.d"
  "CMakeFiles/schedule_tests.dir/dst_test.cpp.o"
  "CMakeFiles/schedule_tests.dir/dst_test.cpp.o.d"
  "CMakeFiles/schedule_tests.dir/interval_check_test.cpp.o"
  "CMakeFiles/schedule_tests.dir/interval_check_test.cpp.o.d"
  "CMakeFiles/schedule_tests.dir/scheduler_test.cpp.o"
  "CMakeFiles/schedule_tests.dir/scheduler_test.cpp.o.d"
  "schedule_tests"
  "schedule_tests.pdb"
  "schedule_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/schedule_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
