# SPDX-License-Identifier: MIT
# BUSYDOS.COM, the test program that makes DOS busy on purpose (e2e/tools),
# and the tests of PIXOR's resident kit that run it (e2e/test_resident.py):
# the busy paths, the removal under a foreign hook, the keys at the edges;
# each on DOSBox and on DOSBox-X (the npm package, scripts/deps.sh).
foreach(emu dosbox dosbox-x)
  foreach(part busy removal keys)
    add_test(NAME e2e.resident.${part}.${emu}
             COMMAND ${DOSBOXX_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_resident.py
                     --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool> --emulator ${emu}
                     --run ${part} --artifacts ${E2E_ARTIFACTS}/resident-${part}-${emu})
    set_tests_properties(e2e.resident.${part}.${emu} PROPERTIES LABELS e2e TIMEOUT 400 PROCESSORS 2)
  endforeach()
endforeach()
