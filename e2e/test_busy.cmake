# BUSYDOS.COM, the test program that makes DOS busy on purpose (e2e/tools),
# and the busy-path tests of PIXOR's resident kit that run it.
if(COMMAND add_dos_program AND DEFINED PLATFORM_DOS_SOURCES)
  set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
  add_dos_program(NAME BUSYDOS STACK 2048
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools/busydos.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/busydos_isr.S
            ${CMAKE_SOURCE_DIR}/show9/scene.cpp)
endif()
