# The tests on a private X display start the built program there.
foreach(test app_x11paste app_windowmanager app_accessibility)
    if(TARGET ${test})
        add_dependencies(${test} orvista)
    endif()
endforeach()
