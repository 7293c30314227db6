# A source that is a FIFO with a writer is read like a file.
add_test(NAME e2e_script.fifo_source
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fifo_source.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.fifo_source PROPERTIES TIMEOUT 90)
