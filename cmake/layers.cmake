# SPDX-License-Identifier: MIT
# Each layer compiles with an include folder that holds only what it may use:
# LAYER_INCLUDE/programs (pixor, ordex, show9, common), /tools (the host
# tools), /dos (platform/dos). The platform backends and the tests take the
# whole tree. The layers, their folders and what each include folder holds:
# cmake/layers.txt; the rules on the #include lines: tests/house/check_layers.py.
# Needs REPO_ROOT and PYTHON.
set(LAYER_INCLUDE ${CMAKE_BINARY_DIR}/include)
execute_process(COMMAND ${PYTHON} ${REPO_ROOT}/tests/house/check_layers.py ${REPO_ROOT} --views ${LAYER_INCLUDE}
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${REPO_ROOT}/tests/house/check_layers.py
             ${REPO_ROOT}/tests/house/table.py ${REPO_ROOT}/cmake/layers.txt)
