# SPDX-License-Identifier: MIT
# PIXOR over GAMEPROB.COM (e2e/tools), programs that behave as the era's
# games did (e2e/test_games.py), on DOSBox and on DOSBox-X.
foreach(emu dosbox dosbox-x)
  add_test(NAME e2e.games.${emu}
           COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_games.py
                   --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool> --emulator ${emu}
                   --artifacts ${E2E_ARTIFACTS}/games-${emu})
  set_tests_properties(e2e.games.${emu} PROPERTIES LABELS e2e TIMEOUT 400 PROCESSORS 2)
endforeach()
