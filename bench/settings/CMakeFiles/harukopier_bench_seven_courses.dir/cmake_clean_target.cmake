file(REMOVE_RECURSE
  "libharukopier_bench_seven_courses.a"
)
