# The src/ folders as libraries, each reaching only the folders its row in
# src/ModuleBorders.txt names.

set(QUORVANE_BORDERS_FILE ${PROJECT_SOURCE_DIR}/src/ModuleBorders.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QUORVANE_BORDERS_FILE})

# The folders that the files of folder `module` may include, or nothing for a folder the table
# does not know.
function(quorvane_border_row module out)
  file(STRINGS ${QUORVANE_BORDERS_FILE} _lines REGEX "^[a-z0-9_]+:")
  set(_row "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^${module}:(.*)$")
      string(STRIP "${CMAKE_MATCH_1}" _row)
      string(REGEX REPLACE "[ \t]+" ";" _row "${_row}")
    endif()
  endforeach()
  set(${out} "${_row}" PARENT_SCOPE)
endfunction()

# The include root of one folder: a folder holding only a link named after it, so that
# "core/Inet.h" is found through the core library and through nothing else. Where links cannot
# be made the whole src/ is the root, and the border test alone keeps the rule.
function(quorvane_include_root module out)
  set(_root ${PROJECT_BINARY_DIR}/include/${module})
  if(NOT IS_SYMLINK ${_root}/${module})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${module} ${_root}/${module} RESULT _failed SYMBOLIC)
    if(_failed)
      set(_root ${PROJECT_SOURCE_DIR}/src)
    endif()
  endif()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# Adds a static library qv_<folder> for one src/ folder from the sources found in it. LINKS may
# name the libraries of the folders in its row and any outside library.
function(quorvane_module name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  string(REGEX REPLACE "^qv_" "" _module ${name})
  quorvane_border_row(${_module} _row)
  if(NOT _row)
    message(FATAL_ERROR "${name}: give src/${_module} a row in ${QUORVANE_BORDERS_FILE}")
  endif()
  foreach(_link IN LISTS ARG_LINKS)
    if(_link MATCHES "^qv_(.*)$" AND NOT CMAKE_MATCH_1 IN_LIST _row)
      message(FATAL_ERROR "${name} may not link ${_link}: its row in "
                          "${QUORVANE_BORDERS_FILE} is \"${_row}\"")
    endif()
  endforeach()
  quorvane_include_root(${_module} _root)

  file(GLOB _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _sources MATCHES "\\.cpp")
    # A folder that has no sources yet still takes part in the chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${_root})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${_root})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE quorvane_warnings)
endfunction()
