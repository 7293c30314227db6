# The real-corpus run: every program of the shared COBOL corpus (a folder
# beside the repository, never copied into it) through the sanitizer build,
# in the three dialects, plain and with -M, compared with a plain build of
# the same sources. Registered in the sanitizer build only; it skips, saying
# so, when the corpus folder is not there.
#
# The plain binary is built here, in the sanitizer build directory, from the
# current sources with the normal build's optimisation and no sanitizer, so
# the comparison never runs against a stale binary of another build tree.
if(VANTREL_SANITIZE)
  get_filename_component(vantrel_corpus_dir ${CMAKE_SOURCE_DIR}/../shared/corpus ABSOLUTE)

  set(corpus_plain_sources ${CMAKE_SOURCE_DIR}/driver/main.cpp)
  get_target_property(corpus_core_sources vantrel_core SOURCES)
  foreach(source ${corpus_core_sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_SOURCE_DIR}/${source})
    endif()
    list(APPEND corpus_plain_sources ${source})
  endforeach()
  add_executable(vantrel_plain ${corpus_plain_sources})
  target_include_directories(vantrel_plain PRIVATE ${CMAKE_SOURCE_DIR})
  # Drop the directory-wide sanitizer options; build like RelWithDebInfo.
  set_property(TARGET vantrel_plain PROPERTY COMPILE_OPTIONS -Wall -Wextra -O2 -g)
  set_property(TARGET vantrel_plain PROPERTY LINK_OPTIONS "")
  target_compile_definitions(vantrel_plain PRIVATE NDEBUG)

  add_test(NAME corpus.real_sources
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/corpus_run.sh
                   $<TARGET_FILE:vantrel> $<TARGET_FILE:vantrel_plain>
                   ${vantrel_corpus_dir} ${CMAKE_CURRENT_BINARY_DIR}/corpus-run)
  set_tests_properties(corpus.real_sources PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
