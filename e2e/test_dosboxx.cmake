# SPDX-License-Identifier: MIT
# PIXOR's capture scenario (test_pixor.py run 1) and ORDEX's view and save
# scenario (test_ordex.py) on DOSBox-X too: the npm package's, run in Node by
# e2e/jsdos.py (scripts/deps.sh installs Node and the package).
add_test(NAME e2e.pixor.dosbox-x
         COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_pixor.py --emulator dosbox-x --only 1
                 --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool>
                 --artifacts ${E2E_ARTIFACTS}/pixor-dosbox-x)
set_tests_properties(e2e.pixor.dosbox-x PROPERTIES LABELS e2e TIMEOUT 400 PROCESSORS 2)
add_test(NAME e2e.ordex.dosbox-x
         COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_ordex.py --emulator dosbox-x
                 --com ${DOS_OUTPUT_DIR}/ORDEX.COM --tool $<TARGET_FILE:ordex_e2e_tool>)
set_tests_properties(e2e.ordex.dosbox-x PROPERTIES LABELS e2e TIMEOUT 300 PROCESSORS 2)
