# SPDX-License-Identifier: MIT
# The committed pictures of docs/ against what make pictures makes now. The
# page's picture is the screenshot of web.page, which runs first (fixture
# web_page_shot); without the page (no node_modules) there is no check.
if(EXISTS ${REPO_ROOT}/node_modules/emulators/package.json)
  add_test(NAME e2e.pictures
           COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_pictures.py --repo ${REPO_ROOT}
                   --build ${CMAKE_BINARY_DIR} --web-shot ${CMAKE_BINARY_DIR}/web-test/page.png)
  set_tests_properties(e2e.pictures PROPERTIES LABELS e2e TIMEOUT 300 FIXTURES_REQUIRED web_page_shot)
endif()
