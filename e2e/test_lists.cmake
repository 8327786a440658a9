# SPDX-License-Identifier: MIT
# No clip file and no list line lost (e2e/test_lists.py): PIXOR's captures
# beside files of the same name and on lists as disks hold them, ORDEX on
# those lists and on one PIXOR grew past ORDEX's size; in DOSBox and in
# DOSBox-X.
add_test(NAME e2e.lists
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_lists.py
                 --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool> --clipkit $<TARGET_FILE:clipkit>
                 --artifacts ${E2E_ARTIFACTS}/lists)
set_tests_properties(e2e.lists PROPERTIES LABELS e2e TIMEOUT 600)
add_test(NAME e2e.lists.dosbox-x
         COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_lists.py --emulator dosbox-x
                 --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool> --clipkit $<TARGET_FILE:clipkit>
                 --artifacts ${E2E_ARTIFACTS}/lists-dosbox-x)
set_tests_properties(e2e.lists.dosbox-x PROPERTIES LABELS e2e TIMEOUT 900 PROCESSORS 2)
