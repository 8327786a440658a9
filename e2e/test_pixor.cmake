# SPDX-License-Identifier: MIT
# PIXOR.COM end to end in DOSBox: the captures, the screen left as it was,
# the pop-ups, the removal and the resident size (e2e/test_pixor.py).
add_test(NAME e2e.pixor
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_pixor.py
                 --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool>)
set_tests_properties(e2e.pixor PROPERTIES LABELS e2e TIMEOUT 600)
