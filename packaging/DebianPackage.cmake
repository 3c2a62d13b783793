# The Debian package, made by CPack from the install rules beside this file.
# The shared libraries the programs link (Qt 6 Core, Gui, Widgets,
# SerialPort, the C++ runtime) are found by dpkg-shlibdeps with the versions
# they need; the list below adds what the programs load or use at run time
# without linking it: Qt's platform plugins (the window cannot open without
# them) and a CJK font for the Chinese texts, one of those the window asks
# for by name. Qt's own translations, which put the file dialogs' texts in
# Chinese, are large and only recommended: without them those dialogs are
# in English.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zazovod)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: raised for a change of the packaging alone, so that
# it reaches installed systems as an upgrade. Its entry in debian/changelog
# carries the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "Zazovod <support@zazovod.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end of a serial-EEPROM programmer box")
set(CPACK_PACKAGE_DESCRIPTION [[
Reads, programs, verifies, blank-checks and erases I2C 24Cxx, MicroWire
93Cxx and SPI 25xxx EEPROM chips through a programmer box on a serial port,
and sets the status register of SPI chips. The window shows the 64 KiB
image as a hex grid and loads Intel HEX and raw binary files; its texts are
Simplified Chinese. A simulated programmer box on a pseudo-terminal
(zazovod-sim) lets every operation run without hardware.]])
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Stripped by StripBinaries.cmake, after CPack has staged the files.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripBinaries.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# xz, as dpkg-deb packs: CPack's gzip members carry the time they were made.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zazovod.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
