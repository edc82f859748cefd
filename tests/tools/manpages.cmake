# Every manual page read as man reads it, under LANG=C and ru_RU.UTF-8.
add_test(NAME tools_manpages COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-manpages ${CMAKE_BINARY_DIR})
set_tests_properties(tools_manpages PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
