# scripts/bless-cases on a scratch copy of two cases with spoilt expected files.
add_test(NAME e2e_script.bless_cases
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/bless_cases.sh $<TARGET_FILE:vantrel> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_script.bless_cases PROPERTIES TIMEOUT 120)
