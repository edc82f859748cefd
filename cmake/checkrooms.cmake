# Run as a test: cmake -DSOURCE_DIR=<tree> -DPRIVATE_HEADERS=<room/header;...> -P checkrooms.cmake
# Fails, naming each place, where a file outside a room includes one of its private headers.
cmake_minimum_required(VERSION 3.25)
set(offences "")
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
    ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/bench/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"platform/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"platform/([^\"]+)\".*" "\\1" included "${line}")
        if(NOT included IN_LIST PRIVATE_HEADERS)
            continue()
        endif()
        string(REGEX REPLACE "/.*" "" room "${included}")
        if(NOT source MATCHES "^(src|tests)/platform/${room}/")
            string(APPEND offences "\n  ${source}: platform/${included}")
        endif()
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "private headers of a room included from outside it:${offences}")
endif()
