# The table verbs' test scores the tests it builds by the program's own press, runs the
# command, and takes a test through the built program's windows on a private display.
if(TARGET tools_table)
    target_link_libraries(tools_table PRIVATE orvista_runner)
    add_dependencies(tools_table orvista orvista-check)
endif()
