file(REMOVE_RECURSE
  "libharukopier_app.a"
)
