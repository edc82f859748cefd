# orvista_compressed(target file...): gzips each file into the current binary folder at build
# time, as Debian keeps manual pages and changelogs, and lists the results in <target>_FILES.
# No time stamp in the archives, so that two builds of one source give the same bytes.
function(orvista_compressed target)
    set(outputs)
    foreach(file IN LISTS ARGN)
        get_filename_component(name ${file} NAME)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
        add_custom_command(
            OUTPUT ${out}
            COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${file} > ${out}
            DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file}
            COMMENT "Compressing ${name}")
        list(APPEND outputs ${out})
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
    set(${target}_FILES ${outputs} PARENT_SCOPE)
endfunction()
