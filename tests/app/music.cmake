# The tune tests play the program's own tunes into the suite's own sound server.
add_dependencies(app_music tunes)

# The suite starts a PulseAudio daemon of its own before the sound tests and stops it after
# them (ctest -R app_music runs both steps too). Its folder is named after the build tree, so
# that the suites of two checkouts on one machine, run at the same time, each play into a
# sink of their own; it stays short, as a socket's path must.
string(MD5 build_tree_id "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${build_tree_id}" 0 12 build_tree_id)
set(ORVISTA_SUITE_PULSE_DIR /tmp/orvista-pulse-${build_tree_id})
set(pulse_service ${CMAKE_SOURCE_DIR}/scripts/services/pulseaudio)
add_test(NAME services_sound_start COMMAND ${pulse_service})
add_test(NAME services_sound_stop COMMAND ${pulse_service} stop)
set_tests_properties(services_sound_start PROPERTIES FIXTURES_SETUP sound_server)
set_tests_properties(services_sound_stop PROPERTIES FIXTURES_CLEANUP sound_server)
foreach(test services_sound_start services_sound_stop app_music)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ORVISTA_PULSE_DIR=${ORVISTA_SUITE_PULSE_DIR})
endforeach()
set_tests_properties(app_music PROPERTIES FIXTURES_REQUIRED sound_server)
