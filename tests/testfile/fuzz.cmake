# The fuzz targets, built with clang in a folder of their own and run for 40 seconds each
# (FUZZ_SECONDS). They share that folder, so they take turns. Their build treats warnings as
# the main build does.
foreach(target reader testrun differential)
    add_test(NAME fuzz_${target} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-smoke ${CMAKE_BINARY_DIR}/fuzz)
    set_tests_properties(fuzz_${target} PROPERTIES
        ENVIRONMENT "FUZZ_TARGETS=${target};FUZZ_CMAKE_FLAGS=-DORVISTA_WERROR=${ORVISTA_WERROR}"
        TIMEOUT 900 LABELS fuzz RESOURCE_LOCK fuzz_build)
endforeach()
