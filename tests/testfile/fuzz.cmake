# The reader's fuzz target, built with clang in a folder of its own and run for a minute.
if(EXISTS ${CMAKE_SOURCE_DIR}/scripts/fuzz-smoke)
    add_test(NAME fuzz_reader COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-smoke ${CMAKE_BINARY_DIR}/fuzz)
    set_tests_properties(fuzz_reader PROPERTIES TIMEOUT 900 LABELS fuzz)
endif()
