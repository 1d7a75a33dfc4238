# Installing Kilnmoth (cmake --install, honouring CMAKE_INSTALL_PREFIX and DESTDIR) and packaging it
# as a Debian package with CPack (scripts/package-deb.sh). Installed files:
#   bin/kilnmoth                 the program; works relative to the folder it is started in
#   bin/kilnmoth-launcher        enters the user's Kilnmoth folder, then runs kilnmoth
#   share/applications/kilnmoth.desktop, share/metainfo/<app id>.metainfo.xml,
#   share/icons/hicolor/scalable/apps/kilnmoth.svg, share/man/man1/kilnmoth.1.gz,
#   share/doc/kilnmoth/copyright (the LICENSE file, where Debian looks for a package's licence)
include(GNUInstallDirs)

# AppStream component id (reverse domain name). The desktop file keeps the plain name
# "kilnmoth.desktop" so that window managers match it to the window class "kilnmoth".
set(KILNMOTH_APP_ID "org.kilnmoth.kilnmoth")

set(KILNMOTH_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(KILNMOTH_DIST_BUILD_DIR ${CMAKE_BINARY_DIR}/dist)

configure_file(${KILNMOTH_DIST_DIR}/kilnmoth.metainfo.xml.in
  ${KILNMOTH_DIST_BUILD_DIR}/${KILNMOTH_APP_ID}.metainfo.xml @ONLY)
configure_file(${KILNMOTH_DIST_DIR}/kilnmoth.1.in ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1 @ONLY)

# Man pages are installed compressed, as Debian's policy asks; -n keeps the archive reproducible.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1 > ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1.gz
  DEPENDS ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1
  VERBATIM)
add_custom_target(kilnmoth_man_page ALL DEPENDS ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1.gz)

install(TARGETS kilnmoth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${KILNMOTH_DIST_DIR}/kilnmoth-launcher DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KILNMOTH_DIST_DIR}/kilnmoth.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KILNMOTH_DIST_BUILD_DIR}/${KILNMOTH_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KILNMOTH_DIST_DIR}/kilnmoth.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KILNMOTH_DIST_BUILD_DIR}/kilnmoth.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kilnmoth RENAME copyright)

# Debian package kilnmoth_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kilnmoth)
set(CPACK_PACKAGE_VERSION ${KILNMOTH_DEBIAN_VERSION})
set(CPACK_PACKAGE_CONTACT "Kilnmoth developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hexadecimal tracker and multi-engine synthesizer")
set(CPACK_PACKAGE_DESCRIPTION
  "Kilnmoth is a 16-track tracker and multi-engine synthesizer played from a keyboard or a game \
controller. Every value is one byte, typed as two hex digits.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${KILNMOTH_DEBIAN_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Linked libraries come from dpkg-shlibdeps. Loaded at run time, so listed here: the monospace font
# (by path; either one will do) and libGL, which SDL opens for the OpenGL fallback window. The
# drivers are recommended: without a Vulkan driver the window falls back to OpenGL.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-jetbrains-mono | fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mesa-vulkan-drivers, libgl1-mesa-dri")
include(CPack)

# Install checks against this build tree: "platform" like the other suites that start the real
# program, and one at a time because both run the tree's install step (CPack through its build tool).
set(KILNMOTH_INSTALL_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/platform_install)
add_test(NAME install_into_destdir
  COMMAND bash ${KILNMOTH_INSTALL_TEST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${KILNMOTH_VERSION_TEXT}
    ${KILNMOTH_APP_ID})
add_test(NAME install_debian_package
  COMMAND bash ${KILNMOTH_INSTALL_TEST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${KILNMOTH_DEBIAN_VERSION}
    ${KILNMOTH_APP_ID})
set_tests_properties(install_into_destdir install_debian_package PROPERTIES
  LABELS platform RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77)
