# Copy members named again and again are answered from kept listings and
# titles; changes to the library during a run must still be seen.
add_test(NAME e2e_script.member_cache_sees_changes
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/member_cache.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.member_cache_sees_changes PROPERTIES TIMEOUT 60)
