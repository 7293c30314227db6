# Stress runs that need generated inputs and expectations: every one must end
# quickly, so each has a timeout well above its normal run time. Each skips
# (77), saying so, when python3 is not there to make its input.
add_test(NAME e2e_script.stress_random_shape
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/stress_random_shape.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.stress_random_shape PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(NAME e2e_script.stress_many_sources
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/stress_many_sources.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.stress_many_sources PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(NAME e2e_script.stress_unreadable_member
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/stress_unreadable_member.sh $<TARGET_FILE:vantrel>)
set_tests_properties(e2e_script.stress_unreadable_member PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
