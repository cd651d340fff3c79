# Install layout and the Debian package (cpack -G DEB, the target `package`, or scripts/package).
#
#   /usr/bin/orv-caixa, /usr/bin/orv-caixa-admin
#   /usr/share/orv-caixa/db/*.sql             the database scripts (also built into the programs)
#   /usr/share/applications/orv-caixa.desktop, /usr/share/icons/hicolor/scalable/apps/orv-caixa.svg
#   /usr/share/doc/orv-caixa/README.admin     for the treasury's IT staff
#   /usr/share/orv-caixa/verificar-pacote     the auditor's package checker, to hand to the auditor
#   /var/lib/orv-caixa/                       the program folder; the package never puts a file in it
#
# The programs tell an installed copy by ../share/orv-caixa beside their folder (src/common/ProgramFolder).

include(GNUInstallDirs)

install(TARGETS orv-caixa orv-caixa-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES db/schema.sql db/demo.sql db/protocol.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/orv-caixa/db)
install(FILES packaging/orv-caixa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/orv-caixa.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/README.admin DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS tools/verificar-pacote DESTINATION ${CMAKE_INSTALL_DATADIR}/orv-caixa)
# The program folder, decided when installing (cpack installs under /usr whatever the build's prefix): /usr
# keeps its variable data in /var, any other prefix under itself.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}/var/lib/orv-caixa")
  else()
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/var/lib/orv-caixa")
  endif()
]])

set(CPACK_PACKAGE_NAME orv-caixa)
set(CPACK_PACKAGE_VENDOR "ORV")
set(CPACK_PACKAGE_CONTACT "ORV - CAIXA <orv-caixa@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cash-desk program of a municipal treasury")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "ORV - CAIXA takes the payments of taxes, fees and other municipal revenues at the cash desks of a "
  "municipal treasury: collection slips and bank slips, receipts, authentication printing, cash closing, "
  "FEBRABAN payment batch files and reports. Every workstation runs orv-caixa; all of them share one "
  "Firebird database. orv-caixa-admin creates the database, adds users, reads slips and writes the day's "
  "FEBRABAN file from the command line.")
# Installed under /usr whatever the build's own prefix; through DESTDIR, so that the program folder
# (/var/lib/orv-caixa) goes into the package, never onto the building machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt with Qt PDF, the Firebird client, libsodium, libcurl, libqrencode, libzip)
# come from dpkg-shlibdeps, with their versions; only what they load at run time is named here, so that no
# package is named twice: the embedded engine and its messages, Qt's platform plugins and Portuguese texts, and
# the fonts (the reports are measured with the metrics of Liberation, which stands in for Arial).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, firebird3.0-common, qt6-qpa-plugins, qt6-translations-l10n, \
fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)

# CI: build the package into a scratch folder, unpack it under a scratch root and run the installed
# orv-caixa-admin from there.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
  add_test(NAME package_deb COMMAND ${PROJECT_SOURCE_DIR}/packaging/test-package ${CMAKE_BINARY_DIR})
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/firebird-lock/package_deb")
  set_tests_properties(package_deb PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock/package_deb"
    TIMEOUT 600)
endif()
