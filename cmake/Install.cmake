# Installation and the Debian package.
#
# The programs read "Allwords.txt" and open "guide.html" from the folder of their own
# executable, so both programs, the default word list and the guide share one private
# folder, LEXITILE_INSTALL_PKGDIR. The commands on the search path are relative links
# into it; the programs resolve their real folder through /proc/self/exe.

set(LEXITILE_APP_ID org.lexitile.lexitile)
set(LEXITILE_RELEASE_DATE 2026-12-22)
set(LEXITILE_INSTALL_PKGDIR ${CMAKE_INSTALL_LIBDIR}/lexitile)
set(LEXITILE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/lexitile)
set(LEXITILE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

set(lexitile_programs Lexitile)
if(TARGET lexitile-find)
    list(APPEND lexitile_programs lexitile-find)
else()
    message(WARNING "lexitile-find is not defined: it is left out of the installation")
endif()
install(TARGETS ${lexitile_programs} RUNTIME DESTINATION ${LEXITILE_INSTALL_PKGDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/Allwords.txt ${CMAKE_SOURCE_DIR}/docs/guide.html
        DESTINATION ${LEXITILE_INSTALL_PKGDIR})

# bin/lexitile -> ../lib/lexitile/Lexitile and bin/lexitile-find -> ../lib/lexitile/lexitile-find.
# The links are made in the build tree and installed as links, so that a staged install
# (DESTDIR, CPack) keeps them relative.
set(lexitile_link_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${lexitile_link_dir})
file(RELATIVE_PATH lexitile_bin_to_pkgdir /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${LEXITILE_INSTALL_PKGDIR})
foreach(program IN LISTS lexitile_programs)
    string(TOLOWER ${program} command_name)
    file(CREATE_LINK ${lexitile_bin_to_pkgdir}/${program} ${lexitile_link_dir}/${command_name}
         SYMBOLIC)
    install(FILES ${lexitile_link_dir}/${command_name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.html ${CMAKE_SOURCE_DIR}/data/LICENSE.word-list
        DESTINATION ${LEXITILE_INSTALL_DOCDIR})

# Desktop integration: menu entry, icons, AppStream metainfo.
configure_file(${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${LEXITILE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${LEXITILE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexitile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lexitile Search developers")
set(CPACK_PACKAGE_CONTACT "Lexitile Search developers <lexitile@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helper for a crossword-style word game with lettered tiles")
set(CPACK_PACKAGE_DESCRIPTION
    "Type the tiles of your rack, say where a new word may cross a letter already on the\n"
    "board, and every word of the word list that fits is listed with its raw score.\n"
    "Clicking a listed word takes its tiles off your rack. Up to four players share one\n"
    "computer. lexitile-find runs the same search from a terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are computed from the programs; the window's fonts are not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
include(CPack)
