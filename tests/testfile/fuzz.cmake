# The fuzz targets of fuzz/targets, built with clang in a folder of their own; each tries its
# committed corpus, then a fixed-seed run of fixed length, so that one commit always gives one
# verdict (scripts/fuzz-smoke). They share that folder, so they take turns. Their build
# treats warnings as the main build does.
include(${CMAKE_SOURCE_DIR}/cmake/fuzztargets.cmake)
orvista_read_fuzz_targets()
foreach(target IN LISTS orvista_fuzz_targets)
    add_test(NAME fuzz_${target} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-smoke ${CMAKE_BINARY_DIR}/fuzz)
    set_tests_properties(fuzz_${target} PROPERTIES
        ENVIRONMENT "FUZZ_TARGETS=${target};FUZZ_CMAKE_FLAGS=-DORVISTA_WERROR=${ORVISTA_WERROR}"
        TIMEOUT 900 LABELS fuzz RESOURCE_LOCK fuzz_build)
endforeach()
