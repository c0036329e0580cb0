file(REMOVE_RECURSE
  "CMakeFiles/harukopier_app.dir/problem_reporter.cpp.o"
  "CMakeFiles/harukopier_app.dir/problem_reporter.cpp.o.d"
  "CMakeFiles/harukopier_app.dir/report_texts.cpp.o"
  "CMakeFiles/harukopier_app.dir/report_texts.cpp.o.d"
  "CMakeFiles/harukopier_app.dir/tray_app.cpp.o"
  "CMakeFiles/harukopier_app.dir/tray_app.cpp.o.d"
  "CMakeFiles/harukopier_app.dir/tray_dlg.cpp.o"
  "CMakeFiles/harukopier_app.dir/tray_dlg.cpp.o.d"
  "CMakeFiles/harukopier_app.dir/tray_menu.cpp.o"
  "CMakeFiles/harukopier_app.dir/tray_menu.cpp.o.d"
  "libharukopier_app.a"
  "libharukopier_app.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/harukopier_app.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
