# gridpoly_sources(<group> <variable>): the files of one group of
# src/sources.txt, as absolute paths. That list is the one setup.py compiles
# too, so that pip and CMake build the same module.
set(GRIDPOLY_SOURCES_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/sources.txt)
get_filename_component(GRIDPOLY_SOURCES_FILE ${GRIDPOLY_SOURCES_FILE} ABSOLUTE)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${GRIDPOLY_SOURCES_FILE})

function(gridpoly_sources group variable)
  file(STRINGS ${GRIDPOLY_SOURCES_FILE} lines)
  get_filename_component(top ${GRIDPOLY_SOURCES_FILE} DIRECTORY)
  get_filename_component(top ${top} DIRECTORY)
  set(current "")
  set(files "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    elseif(line MATCHES "^([a-z_]+):$")
      set(current ${CMAKE_MATCH_1})
    elseif(current STREQUAL group)
      list(APPEND files ${top}/${line})
    endif()
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "src/sources.txt has no group ${group}")
  endif()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
