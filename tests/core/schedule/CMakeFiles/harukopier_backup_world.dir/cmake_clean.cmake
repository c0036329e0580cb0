file(REMOVE_RECURSE
  "CMakeFiles/harukopier_backup_world.dir/backup_world.cpp.o"
  "CMakeFiles/harukopier_backup_world.dir/backup_world.cpp.o.d"
  "libharukopier_backup_world.a"
  "libharukopier_backup_world.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/harukopier_backup_world.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
