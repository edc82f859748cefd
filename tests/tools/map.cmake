# The map's drawing lies apart from the checker, in the part that takes Qt's GUI: its test
# draws maps, and the checker's test reads the pictures the command draws.
foreach(test IN ITEMS tools_totalsmap tools_checker)
    if(TARGET ${test})
        target_link_libraries(${test} PRIVATE orvista_tools_map)
    endif()
endforeach()
