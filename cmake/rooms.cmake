# A room of the ground floor (src/platform/<room>): a static library made of its folder, like a
# layer. PRIVATE_HEADERS are the room's own business: nothing outside the room includes them,
# except the room's tests in tests/platform/<room>. The test source_rooms holds to that.
function(orvista_room room)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_HEADERS" ${ARGN})
    orvista_layer(platform_${room} DEPENDS ${ARG_DEPENDS})
    foreach(header IN LISTS ARG_PRIVATE_HEADERS)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            message(FATAL_ERROR "${room}: private header ${header} is not in the room")
        endif()
        set_property(GLOBAL APPEND PROPERTY orvista_private_headers ${room}/${header})
    endforeach()
endfunction()
