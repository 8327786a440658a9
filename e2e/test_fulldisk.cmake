# SPDX-License-Identifier: MIT
# PIXOR and ORDEX on a full FAT floppy image (mtools, imgmount): three
# groups of runs, side by side under ctest -j; fsck.fat checks the image.
find_program(E2E_FSCK_FAT fsck.fat PATHS /usr/sbin /sbin REQUIRED)
foreach(group pixor ctrlz ordex)
  add_test(NAME e2e.fulldisk.${group}
           COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_fulldisk.py --only ${group}
                   --dos ${DOS_OUTPUT_DIR} --fbtool $<TARGET_FILE:fbtool>
                   --tool $<TARGET_FILE:ordex_e2e_tool> --artifacts ${E2E_ARTIFACTS}/fulldisk)
  set_tests_properties(e2e.fulldisk.${group} PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()
