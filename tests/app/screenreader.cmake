# The screen reader's test starts the built program under Orca.
add_dependencies(app_screenreader orvista)
