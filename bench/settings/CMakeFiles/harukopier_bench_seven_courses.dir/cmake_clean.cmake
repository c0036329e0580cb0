file(REMOVE_RECURSE
  "CMakeFiles/harukopier_bench_seven_courses.dir/seven_courses.cpp.o"
  "CMakeFiles/harukopier_bench_seven_courses.dir/seven_courses.cpp.o.d"
  "libharukopier_bench_seven_courses.a"
  "libharukopier_bench_seven_courses.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/harukopier_bench_seven_courses.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
