file(REMOVE_RECURSE
  "CMakeFiles/settings_tests.dir/course_test.cpp.o"
  "CMakeFiles/settings_tests.dir/course_test.cpp.o.d"
  "CMakeFiles/settings_tests.dir/ini_document_test.cpp.o"
  "CMakeFiles/settings_tests.dir/ini_document_test.cpp.o.d"
  "CMakeFiles/settings_tests.dir/ini_text_test.cpp.o"
  "CMakeFiles/settings_tests.dir/ini_text_test.cpp.o.d"
  "CMakeFiles/settings_tests.dir/nasty_files_test.cpp.o"
  "CMakeFiles/settings_tests.dir/nasty_files_test.cpp.o.d"
  "CMakeFiles/settings_tests.dir/profile_store_test.cpp.o"
  "CMakeFiles/settings_tests.dir/profile_store_test.cpp.o.d"
  "CMakeFiles/settings_tests.dir/time_keys_test.cpp.o"
  "CMakeFiles/settings_tests.dir/time_keys_test.cpp.o.d"
  "settings_tests"
  "settings_tests.pdb"
  "settings_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/settings_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
