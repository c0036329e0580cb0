file(REMOVE_RECURSE
  "CMakeFiles/app_tests.dir/backup_now_test.cpp.o"
  "CMakeFiles/app_tests.dir/backup_now_test.cpp.o.d"
  "CMakeFiles/app_tests.dir/reports_test.cpp.o"
  "CMakeFiles/app_tests.dir/reports_test.cpp.o.d"
  "CMakeFiles/app_tests.dir/startup_test.cpp.o"
  "CMakeFiles/app_tests.dir/startup_test.cpp.o.d"
  "CMakeFiles/app_tests.dir/tray_app_test.cpp.o"
  "CMakeFiles/app_tests.dir/tray_app_test.cpp.o.d"
  "CMakeFiles/app_tests.dir/tray_menu_test.cpp.o"
  "CMakeFiles/app_tests.dir/tray_menu_test.cpp.o.d"
  "app_tests"
  "app_tests.pdb"
  "app_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/app_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
