# SPDX-License-Identifier: MIT
# make dist's output: dist/make_dist.sh into a temporary folder, README.TXT
# as a DOS text file, the zip and the 720 KB floppy image, and ORDEX run
# from the image in DOSBox on the sample list.
add_test(NAME e2e.dist
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_dist.py --build ${CMAKE_BINARY_DIR}
                 --artifacts ${E2E_ARTIFACTS}/dist)
set_tests_properties(e2e.dist PROPERTIES LABELS e2e TIMEOUT 120)
