# The map's drawing lies apart from the checker, in the part that takes Qt's GUI: its test
# draws maps. The checker's test runs the built checker, which hands maps to the drawing
# checker beside it, and reads the pictures back with Qt's GUI.
if(TARGET tools_totalsmap)
    target_link_libraries(tools_totalsmap PRIVATE orvista_tools_map)
endif()
if(TARGET tools_checker)
    target_link_libraries(tools_checker PRIVATE Qt6::Gui)
    add_dependencies(tools_checker orvista-check orvista-check-map)
endif()
