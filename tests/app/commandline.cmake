# The command-line test starts the built program.
add_dependencies(app_commandline orvista)
