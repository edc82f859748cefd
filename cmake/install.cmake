# Installed layout: the executable in its program folder, where it looks up its tunes and
# samples through links to the shared data; a link on the PATH; the sample tests and their
# spreadsheet tables as shared data (a journal a run left beside them stays out).
set(ORVISTA_INSTALL_TESTS_DIR ${CMAKE_INSTALL_DATADIR}/orvista/tests)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/tests/ DESTINATION ${ORVISTA_INSTALL_TESTS_DIR}
        FILES_MATCHING PATTERN "*.tst" PATTERN "*.csv" PATTERN "journal.csv" EXCLUDE)

# A start from the desktop menu copies the sample tests into the user's own folder, finding
# them as "samples" in the program's folder: after install a link to the shared data, in the
# build tree a copy of data/tests.
orvista_install_link(${ORVISTA_INSTALL_PROGRAM_DIR}/samples ${ORVISTA_INSTALL_TESTS_DIR})
file(GLOB sample_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tests/*.tst)
set(sample_copies)
foreach(sample IN LISTS sample_tests)
    get_filename_component(name ${sample} NAME)
    set(copy ${ORVISTA_PROGRAM_DIR}/samples/${name})
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${sample} ${copy}
                       DEPENDS ${sample} VERBATIM)
    list(APPEND sample_copies ${copy})
endforeach()
add_custom_target(samples ALL DEPENDS ${sample_copies})

# bin/orvista -> ../lib/orvista/orvista; the program finds its folder through the resolved
# path of its executable, so the link keeps the tunes found.
orvista_install_link(${CMAKE_INSTALL_BINDIR}/orvista ${ORVISTA_INSTALL_PROGRAM_DIR}/orvista)

# A stripped install (the package's) leaves out the compiler's notes as well, as Debian's own
# packages do: install/strip only drops the symbols.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${ORVISTA_INSTALL_PROGRAM_DIR}/orvista ${CMAKE_INSTALL_BINDIR}/orvista-check
                        ${ORVISTA_INSTALL_PROGRAM_DIR}/orvista-check-map)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
")

set(CPACK_PACKAGE_NAME orvista)
set(CPACK_PACKAGE_VENDOR "Orvista")
set(CPACK_PACKAGE_CONTACT "Orvista <orvista@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Проведение психологических тестов из файлов .tst")
# The long description, wrapped as it is to be shown: the package tools keep its lines.
file(READ ${CMAKE_SOURCE_DIR}/data/doc/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Beyond the linked shared libraries: the window system plugin, FluidSynth (opened only when
# a tune is first played, so the package tools cannot see it), the soundfont the tunes need,
# Qt's Russian dialog buttons, and `lp`, which printing hands its PDF to. The scheduler itself
# may as well run on another machine, so the local one is only recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libfluidsynth3, timgm6mb-soundfont | fluid-soundfont-gm, qt6-translations-l10n, cups-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
include(CPack)
