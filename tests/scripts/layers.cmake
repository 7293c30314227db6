# No folder includes from a folder above it (layers.sh).
add_test(NAME layers.nothing_includes_upwards
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers.sh ${CMAKE_SOURCE_DIR})
