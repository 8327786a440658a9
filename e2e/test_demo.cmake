# SPDX-License-Identifier: MIT
# make demo with a display: the drive C: it makes, keeps and makes afresh
# (stand-ins for DOSBox and xdotool).
add_test(NAME e2e.demo_drive
         COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_demo.py --repo ${REPO_ROOT} --build ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.demo_drive PROPERTIES LABELS e2e TIMEOUT 60)
