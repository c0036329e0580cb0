# One library per layer. Each layer publishes only its own folder as an include
# root (through a link under the build tree), so a header of a layer that is not
# linked is simply not found: a wrong include is a build error.

set(HARUKOPIER_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/layer-include")

function(harukopier_warnings target)
  if(MSVC)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
  if(HARUKOPIER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# harukopier_layer(<name> FOLDER <src subfolder> SOURCES ... [DEPENDS ...])
# Creates the static library harukopier_<name>; code includes its headers as
# "<last folder component>/header.h".
function(harukopier_layer name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPENDS;SYSTEM_LIBS" ${ARGN})
  set(target harukopier_${name})
  # A layer without sources is headers only (interfaces shared by sibling layers).
  set(scope PUBLIC)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  get_filename_component(leaf "${ARG_FOLDER}" NAME)
  set(root "${HARUKOPIER_INCLUDE_ROOT}/${name}")
  file(MAKE_DIRECTORY "${root}")
  get_filename_component(parent_of_leaf "${root}/${ARG_FOLDER}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent_of_leaf}")
  if(NOT EXISTS "${root}/${ARG_FOLDER}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER}" "${root}/${ARG_FOLDER}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
  target_link_libraries(${target} ${scope} ${ARG_DEPENDS} ${ARG_SYSTEM_LIBS})
  if(ARG_SOURCES)
    harukopier_warnings(${target})
  endif()
endfunction()
