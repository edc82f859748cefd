# The tune tests play the program's own tunes into the sound server of scripts/test-services.
add_dependencies(app_music tunes)
