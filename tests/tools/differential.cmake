# The press and the checker side by side: the table of hand-made cases takes each test
# through the runner too.
target_link_libraries(tools_differential PRIVATE orvista_runner)
