# Plays one of the program's own tunes, written by the tunes target.
add_dependencies(platform_fluidsynth tunes)
