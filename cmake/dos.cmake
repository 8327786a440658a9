# SPDX-License-Identifier: MIT
# DOS programs: tiny-model .COM files built with this machine's g++ in 16-bit
# form and linked by ld (platform/dos/dos.ld unless a program has its own).
#
#   add_dos_library(<name> <files...>)
#
# names a set of sources (C++ and .S assembly) that programs build with:
# a target whose DOS_SOURCES property holds them.
#
#   add_dos_program(NAME <NAME> STACK <bytes> SOURCES <files...>
#                   [LIBS <dos libraries...>] [LINKER_SCRIPT <file>])
#
# builds ${DOS_OUTPUT_DIR}/<NAME>.COM and <NAME>.map from the sources, those
# of the libraries and those of dos_platform (platform/dos); target
# <NAME>_com. Every program compiles its own objects with the DOS flags only
# (no host flags leak in). The link fails when image + .bss + stack do not
# end below FFFFh. A source in a folder of a layer that has an include
# folder (platform/dos, the programs and their shared code) compiles with
# that one (LAYER_INCLUDE, from cmake/layers.cmake; the layers and their
# folders: cmake/layers.txt), any other one (the tests' own programs) with
# the whole tree.

get_filename_component(DOS_REPO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/table.cmake)
read_table(${DOS_REPO_ROOT}/cmake/layers.txt DOS_LAYER)
# the layers with an include folder of their own
set(DOS_VIEWS "")
foreach(name IN LISTS DOS_LAYER_NAMES)
  if(name MATCHES "^view_(.+)$")
    list(APPEND DOS_VIEWS ${CMAKE_MATCH_1})
  endif()
endforeach()

find_program(DOS_CXX NAMES g++ DOC "g++ used for the DOS programs")
find_program(DOS_LD NAMES ld DOC "GNU ld used for the DOS programs")
find_program(DOS_OBJCOPY NAMES objcopy DOC "objcopy used for the DOS programs")

set(DOS_CXX_FLAGS
  -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -nostdlib
  -Os -fno-delete-null-pointer-checks -ffunction-sections -fdata-sections
  -mpreferred-stack-boundary=2 -malign-data=abi -fno-threadsafe-statics -fno-ident
  -std=gnu++17 -Wall -Wextra -Werror -Wa,--fatal-warnings -DPLAT_DOS)
# assembly (.S, preprocessed): the files set .code16gcc themselves
set(DOS_ASM_FLAGS -m16 -march=i386 -Wa,--fatal-warnings -DPLAT_DOS)
set(DOS_LINKER_SCRIPT "${DOS_REPO_ROOT}/platform/dos/dos.ld")
set(DOS_CHECK_SCRIPT "${DOS_REPO_ROOT}/platform/dos/check_map.cmake")

function(add_dos_library name)
  set(abs "")
  foreach(src IN LISTS ARGN)
    get_filename_component(a "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND abs "${a}")
  endforeach()
  add_custom_target(${name})
  set_property(TARGET ${name} PROPERTY DOS_SOURCES "${abs}")
endfunction()

function(add_dos_program)
  cmake_parse_arguments(P "" "NAME;STACK;LINKER_SCRIPT" "SOURCES;LIBS" ${ARGN})
  if(NOT P_NAME OR NOT P_STACK OR NOT P_SOURCES)
    message(FATAL_ERROR "add_dos_program: NAME, STACK and SOURCES are required")
  endif()
  if(NOT P_LINKER_SCRIPT)
    set(P_LINKER_SCRIPT "${DOS_LINKER_SCRIPT}")
  endif()
  set(sources ${P_SOURCES})
  foreach(lib IN LISTS P_LIBS ITEMS dos_platform)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "add_dos_program(${P_NAME}): no DOS library ${lib} (defined before?)")
    endif()
    get_property(libsources TARGET ${lib} PROPERTY DOS_SOURCES)
    list(APPEND sources ${libsources})
  endforeach()
  set(objdir "${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.dos")
  set(objs "")
  foreach(src IN LISTS sources)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH rel "${DOS_REPO_ROOT}" "${abs}")
    if(rel MATCHES "^\\.\\.")
      get_filename_component(rel "${abs}" NAME)
      set(rel "ext/${rel}")
    endif()
    set(obj "${objdir}/${rel}.o")
    if(obj IN_LIST objs)
      continue()
    endif()
    get_filename_component(odir "${obj}" DIRECTORY)
    file(MAKE_DIRECTORY "${odir}")
    set(include "-I${DOS_REPO_ROOT}")
    foreach(layer IN LISTS DOS_VIEWS)
      foreach(folder IN LISTS DOS_LAYER_${layer})
        string(FIND "${rel}" "${folder}" at)
        if(at EQUAL 0)
          set(include "-I${LAYER_INCLUDE}/${layer}")
        endif()
      endforeach()
    endforeach()
    get_filename_component(ext "${abs}" LAST_EXT)
    if(ext STREQUAL ".S" OR ext STREQUAL ".s")
      set(flags ${DOS_ASM_FLAGS})
    else()
      set(flags ${DOS_CXX_FLAGS})
    endif()
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${obj}")
    add_custom_command(
      OUTPUT "${obj}"
      COMMAND "${DOS_CXX}" ${flags} ${include} -MD -MT "${obj}" -MF "${obj}.d" -c "${abs}" -o "${obj}"
      DEPENDS "${abs}"
      DEPFILE "${obj}.d"
      COMMENT "DOS: ${shown}"
      VERBATIM)
    list(APPEND objs "${obj}")
  endforeach()

  set(elf "${objdir}/${P_NAME}.elf")
  set(com "${DOS_OUTPUT_DIR}/${P_NAME}.COM")
  set(map "${DOS_OUTPUT_DIR}/${P_NAME}.map")
  add_custom_command(
    OUTPUT "${com}" "${map}"
    BYPRODUCTS "${elf}"
    COMMAND "${DOS_LD}" -m elf_i386 -T "${P_LINKER_SCRIPT}" --gc-sections
            --no-warn-rwx-segments --no-warn-execstack
            "--defsym=__stack_size=${P_STACK}" "-Map=${map}" -o "${elf}" ${objs}
    COMMAND "${DOS_OBJCOPY}" -O binary "${elf}" "${com}"
    COMMAND "${CMAKE_COMMAND}" "-DMAP=${map}" "-DCOM=${com}" -P "${DOS_CHECK_SCRIPT}"
    DEPENDS ${objs} "${P_LINKER_SCRIPT}" "${DOS_CHECK_SCRIPT}"
    COMMENT "DOS: linking ${P_NAME}.COM"
    VERBATIM)
  add_custom_target(${P_NAME}_com ALL DEPENDS "${com}")
endfunction()
