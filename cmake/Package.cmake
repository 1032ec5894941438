# The Debian package (`cpack -G DEB` in the build folder, or scripts/package): what
# cmake --install puts under /usr, stripped. Its dependencies come from the programs'
# and libraries' own links (dpkg-shlibdeps), so apt brings Qt, QCustomPlot and FFTW.
set(QARN_PACKAGE_MAINTAINER "qarn_test developers" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
# Debian's package names take no underscore.
set(CPACK_PACKAGE_NAME qarn-test)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "qarn_test")
set(CPACK_PACKAGE_CONTACT "${QARN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test and demonstration program for the Qarn USB data-acquisition module")
set(CPACK_PACKAGE_DESCRIPTION
  "qarn_test checks that a Qarn module (eight analogue inputs with four ranges, a DAC, "
  "eight digital inputs and outputs) is connected and working: it streams any set of "
  "channels and shows waveforms, spectra with a signal-to-noise figure and histograms "
  "with AC/DC statistics, reads single samples, drives the DAC and the digital lines, "
  "and runs a link test and a sampling test. Without a module it works against "
  "qarn_emulator, an emulated module in a process of its own, and qarn_cli does the "
  "module's everyday actions from a shell.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no link shows: Qt opens its window through a platform plugin, and the Russian
# texts want a font with Cyrillic letters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
