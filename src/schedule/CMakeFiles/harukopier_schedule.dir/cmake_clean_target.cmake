file(REMOVE_RECURSE
  "libharukopier_schedule.a"
)
