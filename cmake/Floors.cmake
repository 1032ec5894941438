# One floor of the house: a library of one folder's sources that sees the project root
# and links only the floors below it (docs/layout.md says which those are).
function(qarn_floor name)
  cmake_parse_arguments(F "" "TYPE" "SOURCES;BELOW" ${ARGN})
  if(NOT F_TYPE)
    set(F_TYPE STATIC)
  endif()
  add_library(${name} ${F_TYPE} ${F_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${F_BELOW})
  qarn_warnings(${name})
endfunction()
