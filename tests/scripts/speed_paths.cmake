# The copy member lookup's speed paths against the plain form (speed_paths.sh).
get_filename_component(speed_paths_corpus ${CMAKE_SOURCE_DIR}/../shared/corpus ABSOLUTE)
add_test(NAME speed_paths.same_bytes_both_ways
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/speed_paths.sh
                 $<TARGET_FILE:vantrel> $<TARGET_FILE:vantrel_fresh_lookups>
                 ${CMAKE_SOURCE_DIR}/tests/cases ${CMAKE_SOURCE_DIR}/tests/e2e/run_case.sh
                 ${speed_paths_corpus} ${CMAKE_CURRENT_BINARY_DIR}/speed-paths)
set_tests_properties(speed_paths.same_bytes_both_ways PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
