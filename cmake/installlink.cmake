# orvista_install_link(LINK TARGET): at install, a symbolic link LINK to TARGET, both relative to
# the install prefix; the link leads there by a relative path, so that the tree can be moved
# (a package's staging folder, a DESTDIR).
function(orvista_install_link link target)
    get_filename_component(folder ${link} DIRECTORY)
    file(RELATIVE_PATH relative /${folder} /${target})
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
        file(REMOVE \"\${link}\")
        file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)
        message(STATUS \"Installing: \${link}\")
    ")
endfunction()
