file(REMOVE_RECURSE
  "CMakeFiles/schedule_bench.dir/schedule_bench.cpp.o"
  "CMakeFiles/schedule_bench.dir/schedule_bench.cpp.o.d"
  "schedule_bench"
  "schedule_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/schedule_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
