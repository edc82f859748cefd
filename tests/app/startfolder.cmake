# A start from the desktop menu copies the sample tests from the program's folder.
add_dependencies(app_startfolder samples)
