# SPDX-License-Identifier: MIT
# PIXOR and ORDEX on an 8086 and a 286 (DOSBox-X, cputype): they say a 386
# is needed and end with exit code 1; on the 386 they start.
add_test(NAME e2e.cpu.dosbox-x
         COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_cpu.py --dos ${DOS_OUTPUT_DIR}
                 --artifacts ${E2E_ARTIFACTS}/cpu)
set_tests_properties(e2e.cpu.dosbox-x PROPERTIES LABELS e2e TIMEOUT 300 PROCESSORS 2)
