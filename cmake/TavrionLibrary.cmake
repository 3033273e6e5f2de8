# tavrion_add_library(<name> [INTERFACE] [TARGET <target>]
#                     [SOURCES <files...>] [PUBLIC <libraries...>] [PRIVATE <libraries...>])
# Adds a static library of the suite as the target tavrion_<name> (or
# <target>, where a program already has that name) with its alias
# Tavrion::<name>, by which everything links it. Its headers are included by
# their path from the project folder ("net/http_client.h"), and it builds
# with the suite's warnings and language level (Tavrion::options). An
# INTERFACE library has no sources: its PUBLIC libraries are what its users
# link, as for header-only test support.
function(tavrion_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "TARGET" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target tavrion_${name})
  if(ARG_TARGET)
    set(target ${ARG_TARGET})
  endif()
  if(ARG_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} Tavrion::options)
  endif()
  add_library(Tavrion::${name} ALIAS ${target})
endfunction()
