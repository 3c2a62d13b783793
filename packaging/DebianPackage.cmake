# The Debian package, made by CPack from the install rules beside this file.
# The shared libraries the programs link (Qt 6 Core, Gui, Widgets,
# SerialPort, the C++ runtime) are found by dpkg-shlibdeps with the versions
# they need; the list below adds what the programs load or use at run time
# without linking it: Qt's platform plugins (the window cannot open without
# them), the CJK font of the Chinese texts and Qt's own translations, which
# the file dialogs use.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zazovod)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zazovod.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, qt6-translations-l10n")

include(CPack)
