# The install layout and the Debian package.
#
#   bin/                          zervik, zervik-peer, zervik-modem-sim
#   share/zervik/                 Figures/, Boards/, Sounds/ (resources/CMakeLists.txt)
#   share/applications/           io.github.zervik.Zervik.desktop
#   share/metainfo/               io.github.zervik.Zervik.metainfo.xml
#   share/icons/hicolor/*/apps/   io.github.zervik.Zervik.png, .svg
#   share/man/man1, man6          zervik-peer.1, zervik-modem-sim.1, zervik.6
#
# The program finds share/zervik from the folder of its executable, so the
# prefix can move (a package under /usr, `cmake --install --prefix DIR`).
# Test and bench programs and zervik-artgen have no install rules.
include(GNUInstallDirs)

set(ZERVIK_APP_ID io.github.zervik.Zervik)
set(ZERVIK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# Where the data folder lies as seen from the executable's folder.
file(RELATIVE_PATH ZERVIK_DATA_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/zervik)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/qt/install_paths.cpp
  DIRECTORY ${CMAKE_SOURCE_DIR}/platform
  APPEND PROPERTY COMPILE_DEFINITIONS ZERVIK_DATA_FROM_BINDIR="${ZERVIK_DATA_FROM_BINDIR}")

install(FILES ${ZERVIK_PACKAGING_DIR}/${ZERVIK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZERVIK_PACKAGING_DIR}/${ZERVIK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon, drawn by `zervik-artgen --icons resources/icons`.
set(ZERVIK_ICON_DIR ${CMAKE_SOURCE_DIR}/resources/icons/hicolor)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${ZERVIK_ICON_DIR}/${size}x${size}/apps/${ZERVIK_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZERVIK_ICON_DIR}/scalable/apps/${ZERVIK_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages, compressed as Debian keeps them (gzip -n: the same bytes on
# every build).
find_program(ZERVIK_GZIP gzip REQUIRED)
set(ZERVIK_MAN_PAGES zervik.6 zervik-peer.1 zervik-modem-sim.1)
set(ZERVIK_MAN_OUTPUTS)
foreach(page IN LISTS ZERVIK_MAN_PAGES)
  set(source ${ZERVIK_PACKAGING_DIR}/man/${page})
  set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${ZERVIK_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND ZERVIK_MAN_OUTPUTS ${output})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zervik_man ALL DEPENDS ${ZERVIK_MAN_OUTPUTS})

# cpack -G DEB: zervik_1.1-1_amd64.deb (tools/release.sh makes and checks
# it). The libraries it needs come from dpkg-shlibdeps (package dpkg-dev);
# the window's font and Qt's own Russian texts are packages no library
# names. The description's lines stay within 80 columns, as Debian wants.
set(CPACK_PACKAGE_NAME zervik)
set(CPACK_PACKAGE_VENDOR "The Zervik developers")
set(CPACK_PACKAGE_CONTACT "The Zervik developers <zervik@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/zervik/zervik)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "chess for two people on two computers, over a LAN or by modem")
set(CPACK_PACKAGE_DESCRIPTION
  "Zervik is a chessboard shared by two people at two computers. The copies are
joined by one TCP connection on the local network (servers waiting on the
network are found without typing an address) or by two modems on serial ports.
There is no chess engine: the program is the board, the referee and the
messenger between two humans, with a chat beside the game record. A game
survives a dropped network connection, every game is kept in PGN, and piece
sets and boards are plain bitmap files. The program's texts are Russian.
.
The package also holds zervik-peer, a copy without a window that checks a
network or modem set-up, and zervik-modem-sim, two simulated Hayes modems on
pseudo-terminals.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
