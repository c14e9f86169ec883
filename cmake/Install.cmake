# Installation and the Debian package.
#
# The programs read "Allwords.txt" and open "guide.html" from the folder of their own
# executable (links resolved), so both programs live in one private folder,
# LEXITILE_INSTALL_PKGDIR, beside links to the word list and the guide, whose files are in
# LEXITILE_INSTALL_SHAREDIR. The commands are relative links into the private folder from
# the games folder. A player's own list lives in their home folder, which nothing here
# touches.

set(LEXITILE_APP_ID org.lexitile.lexitile)
set(LEXITILE_RELEASE_DATE 2026-12-22)
set(LEXITILE_MAINTAINER "Lexitile Search developers <maintainers@lexitile.invalid>")
set(LEXITILE_INSTALL_PKGDIR ${CMAKE_INSTALL_LIBDIR}/lexitile)
set(LEXITILE_INSTALL_SHAREDIR ${CMAKE_INSTALL_DATADIR}/lexitile)
set(LEXITILE_INSTALL_GAMESDIR games)
set(LEXITILE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/lexitile)
set(LEXITILE_INSTALL_MAN6DIR ${CMAKE_INSTALL_MANDIR}/man6)
set(LEXITILE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(LEXITILE_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

set(lexitile_programs Lexitile)
if(TARGET lexitile-find)
    list(APPEND lexitile_programs lexitile-find)
else()
    message(WARNING "lexitile-find is not defined: it is left out of the installation")
endif()
# --version prints the version the package carries.
foreach(program IN LISTS lexitile_programs)
    target_compile_definitions(${program} PRIVATE LEXITILE_VERSION="${PROJECT_VERSION}")
endforeach()

install(TARGETS ${lexitile_programs} RUNTIME DESTINATION ${LEXITILE_INSTALL_PKGDIR})
# The guide shows its pictures from the folder it is read in.
install(FILES ${CMAKE_SOURCE_DIR}/data/Allwords.txt ${LEXITILE_GUIDE_PATHS}
        DESTINATION ${LEXITILE_INSTALL_SHAREDIR})

# lexitile_install_link(FROM_DIR NAME TO_DIR TARGET_NAME): installs FROM_DIR/NAME as a
# relative link to TO_DIR/TARGET_NAME. The links are made in the build tree and installed
# as links, so that a staged install (DESTDIR, CPack) keeps them relative.
set(lexitile_link_dir ${CMAKE_BINARY_DIR}/install-links)
function(lexitile_install_link from_dir name to_dir target_name)
    file(RELATIVE_PATH relative /prefix/${from_dir} /prefix/${to_dir})
    file(MAKE_DIRECTORY ${lexitile_link_dir}/${from_dir})
    file(CREATE_LINK ${relative}/${target_name} ${lexitile_link_dir}/${from_dir}/${name} SYMBOLIC)
    install(FILES ${lexitile_link_dir}/${from_dir}/${name} DESTINATION ${from_dir})
endfunction()

# games/lexitile -> ../lib/lexitile/Lexitile, games/lexitile-find -> ../lib/lexitile/lexitile-find
foreach(program IN LISTS lexitile_programs)
    string(TOLOWER ${program} command_name)
    lexitile_install_link(${LEXITILE_INSTALL_GAMESDIR} ${command_name}
                          ${LEXITILE_INSTALL_PKGDIR} ${program})
endforeach()
foreach(file IN ITEMS Allwords.txt ${LEXITILE_GUIDE_FILES})
    lexitile_install_link(${LEXITILE_INSTALL_PKGDIR} ${file} ${LEXITILE_INSTALL_SHAREDIR} ${file})
endforeach()
# The guide is read where the documentation is looked for too, without a second copy.
foreach(file IN ITEMS ${LEXITILE_GUIDE_FILES})
    lexitile_install_link(${LEXITILE_INSTALL_DOCDIR} ${file} ${LEXITILE_INSTALL_SHAREDIR} ${file})
endforeach()

# Manual pages, the changelog and the copyright notice, compressed as Debian wants them:
# gzip -9 without a name or a time stamp, so that each build gives the same bytes.
# The package's changelog must have an entry for the version being built.
file(STRINGS ${LEXITILE_PACKAGING_DIR}/changelog lexitile_changelog_top LIMIT_COUNT 1)
if(NOT lexitile_changelog_top MATCHES "^lexitile \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} at "
                        "its top: add one")
endif()
set(lexitile_gzipped)
foreach(source IN ITEMS ${LEXITILE_PACKAGING_DIR}/lexitile.6 ${LEXITILE_PACKAGING_DIR}/lexitile-find.6
                        ${LEXITILE_PACKAGING_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    set(plain ${LEXITILE_PACKAGING_BUILD_DIR}/gz/${name})
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
        COMMAND gzip -9nf ${plain}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND lexitile_gzipped ${plain}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${lexitile_gzipped})
install(FILES ${LEXITILE_PACKAGING_BUILD_DIR}/gz/lexitile.6.gz
              ${LEXITILE_PACKAGING_BUILD_DIR}/gz/lexitile-find.6.gz
        DESTINATION ${LEXITILE_INSTALL_MAN6DIR})
install(FILES ${LEXITILE_PACKAGING_BUILD_DIR}/gz/changelog.gz ${LEXITILE_PACKAGING_DIR}/copyright
        DESTINATION ${LEXITILE_INSTALL_DOCDIR})

# Desktop integration: menu entry, icons, AppStream metainfo.
configure_file(${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.metainfo.xml.in
               ${LEXITILE_PACKAGING_BUILD_DIR}/${LEXITILE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${LEXITILE_PACKAGING_DIR}/${LEXITILE_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${LEXITILE_PACKAGING_BUILD_DIR}/${LEXITILE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexitile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lexitile Search developers")
set(CPACK_PACKAGE_CONTACT "${LEXITILE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "helper for a crossword-style word game with lettered tiles")
set(CPACK_PACKAGE_DESCRIPTION
    "Type the tiles of your rack, say where a new word may cross a letter already\n"
    "on the board, and every word of the word list that fits is listed with its raw\n"
    "score. Clicking a listed word takes its tiles off your rack. Up to four players\n"
    "share one computer. lexitile-find runs the same search from a terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are computed from the programs. The fonts are not, and without
# them the help texts are clipped and the search button's caption is cut.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
include(CPack)
