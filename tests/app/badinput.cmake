# The bad-input table starts the built program as a second copy and plays its tunes.
add_dependencies(app_badinput orvista tunes)
