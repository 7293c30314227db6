# A copy library larger than any fixed table is looked up from its listing.
add_test(NAME e2e_script.large_library
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/large_library.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.large_library PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77)
