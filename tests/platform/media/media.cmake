# The player's tests play the program's own tunes, written by the tunes target.
add_dependencies(platform_mediacommands tunes)
