# Builds the Debian package and runs lintian on it; lintian alone takes tens of seconds.
add_test(NAME tools_package COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR})
set_tests_properties(tools_package PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS package)
