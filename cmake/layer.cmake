# Each layer of src/ is one static library made of every source in its folder, less those
# named after EXCLUDE (an executable's main, a piece built as a library of its own).
function(orvista_layer name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
    add_library(orvista_${name} STATIC ${sources})
    target_include_directories(orvista_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(orvista_${name} PUBLIC ${ARG_DEPENDS})
endfunction()
