# A source that exists but cannot be read: as root, the binary runs as an
# unprivileged user, since permissions do not stop root from reading.
add_test(NAME e2e_script.unreadable_source
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/unreadable_source.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.unreadable_source PROPERTIES SKIP_RETURN_CODE 77)
