# CMake generated Testfile for 
# Source directory: /work/main/tests/core/app
# Build directory: /work/main/tests/core/app
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/tests/core/app/app_tests[1]_include.cmake")
