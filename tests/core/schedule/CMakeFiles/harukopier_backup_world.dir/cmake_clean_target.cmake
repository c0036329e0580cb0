file(REMOVE_RECURSE
  "libharukopier_backup_world.a"
)
