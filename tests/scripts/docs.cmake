# The user documentation and the install: the README's example must be what
# the program writes, the manual page must render cleanly, and an install
# into a fresh prefix must give a working binary and its manual page.
set(docs_scripts ${CMAKE_CURRENT_SOURCE_DIR})

add_test(NAME docs.readme_example
         COMMAND bash ${docs_scripts}/docs_example_check.sh $<TARGET_FILE:vantrel> ${PROJECT_SOURCE_DIR})
set_tests_properties(docs.readme_example PROPERTIES SKIP_RETURN_CODE 77)

add_test(NAME docs.manual_page
         COMMAND bash ${docs_scripts}/docs_man_check.sh ${PROJECT_SOURCE_DIR}/doc/vantrel.1)
set_tests_properties(docs.manual_page PROPERTIES SKIP_RETURN_CODE 77)

if(vantrel_build_map)
  add_test(NAME docs.map_manual_page
           COMMAND bash ${docs_scripts}/docs_man_check.sh ${PROJECT_SOURCE_DIR}/doc/vantrel-map.1 $<TARGET_FILE:vantrel-map>)
  set_tests_properties(docs.map_manual_page PROPERTIES SKIP_RETURN_CODE 77)
endif()

add_test(NAME docs.install
         COMMAND bash ${docs_scripts}/install_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
