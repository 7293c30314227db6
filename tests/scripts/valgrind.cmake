# Every end-to-end case once more with the binary under valgrind's memcheck:
# the case must pass as before and memcheck must report no error and no
# leak. Normal build only (memcheck and the sanitizers do not mix); each test
# skips, saying so, when valgrind is not installed.
if(NOT VANTREL_SANITIZE)
  file(GLOB valgrind_case_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cases/*/*)
  foreach(case_dir ${valgrind_case_dirs})
    if(IS_DIRECTORY ${case_dir})
      get_filename_component(case_name ${case_dir} NAME)
      get_filename_component(group_dir ${case_dir} DIRECTORY)
      get_filename_component(group ${group_dir} NAME)
      add_test(NAME valgrind.${group}.${case_name}
               COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/valgrind_case.sh
                       $<TARGET_FILE:vantrel> ${case_dir} ${CMAKE_SOURCE_DIR}/tests/e2e/run_case.sh)
      set_tests_properties(valgrind.${group}.${case_name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
    endif()
  endforeach()
endif()
