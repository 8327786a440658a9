# SPDX-License-Identifier: MIT
#   read_table(<file> <prefix>)
# reads a table the build shares with the checkers (tests/house/table.py
# reads it for Python): each line a name and its items, blank-separated, a
# name given on several lines taking all their items; # starts a comment
# line. Sets <prefix>_<name> (. and - of the name as _) to the items and
# <prefix>_NAMES to the names; a change of the file configures again.
function(read_table file prefix)
  file(STRINGS "${file}" lines REGEX "^[ \t]*[^# \t]")
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t]+" ";" items "${line}")
    list(POP_FRONT items name)
    string(REGEX REPLACE "[.-]" "_" name "${name}")
    if(NOT name IN_LIST names)
      list(APPEND names ${name})
      set(${prefix}_${name} "")
    endif()
    list(APPEND ${prefix}_${name} ${items})
  endforeach()
  foreach(name IN LISTS names)
    set(${prefix}_${name} "${${prefix}_${name}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES "${names}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()
