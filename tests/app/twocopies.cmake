# Two copies of the built program work in one folder.
add_dependencies(app_twocopies orvista)
