# make dist's output: dist/make_dist.sh into a temporary folder, README.TXT
# as a DOS text file, the zip and the 720 KB floppy image, and ORDEX run
# from the image in DOSBox on the sample list.
if(TARGET PIXOR_com AND TARGET ORDEX_com AND TARGET SHOW9_com AND TARGET fbtool
   AND TARGET clipkit AND TARGET ordex_e2e_tool)
  add_test(NAME e2e.dist
           COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_dist.py --build ${CMAKE_BINARY_DIR}
                   --artifacts ${E2E_ARTIFACTS}/dist)
  set_tests_properties(e2e.dist PROPERTIES LABELS e2e TIMEOUT 120)
endif()
