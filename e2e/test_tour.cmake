# SPDX-License-Identifier: MIT
# The scripted tour (what make demo runs without a display) as a test: every
# step of PIXOR, SHOW9 and ORDEX in DOSBox checked. Its screenshots go to
# build/e2e-artifacts/tour (make demo without a display writes build/tour).
add_test(NAME e2e.tour
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/tour.py
                 --build ${CMAKE_BINARY_DIR}
                 --out ${E2E_ARTIFACTS}/tour)
set_tests_properties(e2e.tour PROPERTIES LABELS e2e TIMEOUT 240)
# the same tour on DOSBox-X (the npm package's, in Node)
add_test(NAME e2e.tour.dosbox-x
         COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/tour.py --emulator dosbox-x
                 --build ${CMAKE_BINARY_DIR}
                 --out ${E2E_ARTIFACTS}/tour-dosbox-x)
set_tests_properties(e2e.tour.dosbox-x PROPERTIES LABELS e2e TIMEOUT 240 PROCESSORS 2)
