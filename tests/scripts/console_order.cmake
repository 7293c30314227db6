# Standard error merged into standard output through a pipe: each message
# right after its source's progress line.
add_test(NAME e2e_script.console_order
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console_order.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.console_order PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
