# Installation (cmake --install) and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

# The date of the release that project(VERSION) names.
set(CANTOREL_RELEASE_DATE 2026-12-17)
set(CANTOREL_ID org.cantorel.Cantorel)
set(CANTOREL_DATA ${PROJECT_SOURCE_DIR}/data)
set(CANTOREL_GENERATED ${PROJECT_BINARY_DIR}/data)

configure_file(${CANTOREL_DATA}/${CANTOREL_ID}.metainfo.xml.in
               ${CANTOREL_GENERATED}/${CANTOREL_ID}.metainfo.xml @ONLY)
configure_file(${CANTOREL_DATA}/cantorel.1.in ${CANTOREL_GENERATED}/cantorel.1 @ONLY)
configure_file(${CANTOREL_DATA}/cantorel-cli.1.in ${CANTOREL_GENERATED}/cantorel-cli.1 @ONLY)

install(TARGETS cantorel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CANTOREL_GUI)
  install(TARGETS cantorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The programs find their dictionary as ../share/cantorel/chords.txt from
# their own folder.
install(FILES ${PROJECT_SOURCE_DIR}/examples/chords.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cantorel)
set(CANTOREL_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/doc/cantorel/examples)
install(FILES
          ${PROJECT_SOURCE_DIR}/examples/demo.ctp
          ${PROJECT_SOURCE_DIR}/examples/demo-a4-index.ctp
          ${PROJECT_SOURCE_DIR}/examples/scripts.ctp
          ${PROJECT_SOURCE_DIR}/examples/chords.txt
          ${PROJECT_SOURCE_DIR}/examples/amazing-grace.txt
          ${PROJECT_SOURCE_DIR}/examples/la-citta.txt
          ${PROJECT_SOURCE_DIR}/examples/sharp-blues.txt
        DESTINATION ${CANTOREL_EXAMPLES_DIR})
install(FILES
          ${PROJECT_SOURCE_DIR}/examples/chordpro/fiume-lento.cho
          ${PROJECT_SOURCE_DIR}/examples/chordpro/lantern-road.cho
        DESTINATION ${CANTOREL_EXAMPLES_DIR}/chordpro)

install(FILES ${CANTOREL_DATA}/${CANTOREL_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CANTOREL_DATA}/${CANTOREL_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CANTOREL_GENERATED}/${CANTOREL_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CANTOREL_GENERATED}/cantorel.1 ${CANTOREL_GENERATED}/cantorel-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB in the build folder: cantorel_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME cantorel)
set(CPACK_PACKAGE_VENDOR "The Cantorel developers")
set(CPACK_PACKAGE_CONTACT "The Cantorel developers <cantorel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make printed songbooks with guitar chords")
set(CPACK_PACKAGE_DESCRIPTION
    "Cantorel turns plain-text chord sheets (chord names above the lyrics) into\n\
LaTeX song files for the songbook package and builds the PDF of a whole\n\
songbook with pdflatex. It transposes chords with correct note spelling,\n\
draws guitar chord diagrams from fingerings it computes itself, keeps\n\
songbooks in project files and reads and writes ChordPro files. The package\n\
holds the window (cantorel) and the command-line tool (cantorel-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries (wxWidgets, GTK, utf8proc) are found by dpkg-shlibdeps;
# the programs that the songbook build and the download run are listed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "texlive-latex-base, texlive-latex-recommended, texlive-latex-extra, texlive-music, cm-super, texlive-lang-cyrillic, texlive-lang-greek, texlive-luatex, fonts-noto-core, fonts-noto-cjk, wget")
# The window's Open PDF, page preview and keyring for the proxy password.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, poppler-utils, libsecret-tools")
set(CPACK_GENERATOR DEB)
include(CPack)
