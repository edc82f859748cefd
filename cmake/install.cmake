# Installed layout: the executable and its tunes share one program folder (the tunes are
# looked up beside the executable), a link on the PATH, the sample tests and their
# spreadsheet tables as shared data (a journal a run left beside them stays out).
set(ORVISTA_INSTALL_TESTS_DIR ${CMAKE_INSTALL_DATADIR}/orvista/tests)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/tests/ DESTINATION ${ORVISTA_INSTALL_TESTS_DIR}
        FILES_MATCHING PATTERN "*.tst" PATTERN "*.csv" PATTERN "journal.csv" EXCLUDE)

# A start from the desktop menu copies the sample tests into the user's own folder, finding
# them as "samples" in the program's folder: after install a link to the shared data, in the
# build tree a copy of data/tests.
file(RELATIVE_PATH samples_link_target /${ORVISTA_INSTALL_PROGRAM_DIR} /${ORVISTA_INSTALL_TESTS_DIR})
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVISTA_INSTALL_PROGRAM_DIR}/samples\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVISTA_INSTALL_PROGRAM_DIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${samples_link_target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")
")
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
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvista\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${ORVISTA_INSTALL_PROGRAM_DIR}/orvista\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")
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
    "qt6-qpa-plugins, libqt6svg6, libfluidsynth3, timgm6mb-soundfont | fluid-soundfont-gm, qt6-translations-l10n, cups-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
include(CPack)
