# Every end-to-end case once more with the binary under valgrind's memcheck:
# the case must pass as before and memcheck must report no error and no
# leak. Normal build only (memcheck and the sanitizers do not mix); each test
# skips, saying so, when valgrind is not installed.
if(NOT VANTREL_SANITIZE AND e2e_case_count GREATER 0)
  foreach(index RANGE ${e2e_case_last})
    list(GET e2e_case_names ${index} case_name)
    e2e_case_arguments(${index} case_arguments)
    add_test(NAME valgrind.${case_name}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/valgrind_case.sh
                     $<TARGET_FILE:vantrel> ${CMAKE_SOURCE_DIR}/tests/e2e/run_case.sh ${case_arguments})
    set_tests_properties(valgrind.${case_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  endforeach()
endif()
