# SPDX-License-Identifier: MIT
# ORDEX.COM end to end in DOSBox (machine=tandy): e2e/test_ordex.py, with
# the host helper that cuts the clips and gives the expected screens.
add_test(NAME e2e.ordex
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_ordex.py
                 --com ${DOS_OUTPUT_DIR}/ORDEX.COM --tool $<TARGET_FILE:ordex_e2e_tool>)
set_tests_properties(e2e.ordex PROPERTIES LABELS e2e TIMEOUT 300)
