add_test(NAME tools_install COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR})
set_tests_properties(tools_install PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
