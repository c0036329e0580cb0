# Test helpers. Natively every GoogleTest case becomes its own CTest test; for the
# Windows build each suite is one CTest test run under Wine (starting Wine once per
# case would cost more than the cases themselves).

if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest as source; build it with the cross compiler.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest 1.11 and later define the GTest:: names themselves.
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Under Wine, local time is the Windows time zone, which Wine takes from TZ when a
# process starts; it does not change afterwards. Each suite runs in Japan's zone,
# the zone of the tests' own "JST-9".
set(HARUKOPIER_WINE_ZONE "Asia/Tokyo")

# harukopier_gtest(<target> LABELS ... SOURCES ... LIBS ... [ZONE_RUNS <zone> <filter> ...])
# ZONE_RUNS: under Wine, the cases that the GoogleTest filter names run once more
# with Windows in that zone (cases of another zone skip themselves there).
function(harukopier_gtest target)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS;ENVIRONMENT;ZONE_RUNS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  harukopier_warnings(${target})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS};wine" TIMEOUT 600
                         ENVIRONMENT "TZ=${HARUKOPIER_WINE_ZONE};${ARG_ENVIRONMENT}")
    while(ARG_ZONE_RUNS)
      list(POP_FRONT ARG_ZONE_RUNS zone filter)
      string(REPLACE "/" "_" suffix "${zone}")
      add_test(NAME ${target}.${suffix} COMMAND ${target} --gtest_filter=${filter})
      set_tests_properties(${target}.${suffix} PROPERTIES LABELS "${ARG_LABELS};wine" TIMEOUT 600
                           ENVIRONMENT "TZ=${zone};${ARG_ENVIRONMENT}")
    endwhile()
  else()
    # Cases are named "<suite target>.<Test>.<Case>", so `ctest -R <suite>` selects
    # the same suite natively as under Wine.
    gtest_discover_tests(${target} TEST_PREFIX "${target}." PROPERTIES LABELS "${ARG_LABELS}"
                         ENVIRONMENT "${ARG_ENVIRONMENT}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
