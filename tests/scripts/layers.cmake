# No folder includes from a folder above it, and of the map only its seam
# includes the core (layers.sh).
add_test(NAME layers.nothing_includes_upwards
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/layers.sh ${CMAKE_SOURCE_DIR})
