# The single-copy test starts the built program itself.
add_dependencies(app_instance orvista)
