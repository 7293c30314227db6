# The corpus regression net: the build's output over the shared corpus must
# hash as blessed in tests/corpus/hashes.txt (scripts/bless-corpus rewrites
# it). Skips, saying why, when the corpus is missing (VANTREL_CORPUS names
# it) or is not the one blessed.
add_test(NAME corpus.hash_list
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/corpus_hashes.sh $<TARGET_FILE:vantrel>
                 ${PROJECT_SOURCE_DIR}/tests/corpus/hashes.txt ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/corpus-hashes)
set_tests_properties(corpus.hash_list PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
