# Where an installation puts the program's files. The program finds its data folder from
# its own folder, and the programs their private libraries, so the paths between them
# are built in relative: a prefix chosen only at install time still holds.
include(GNUInstallDirs)
set(QARN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/qarn_test)
# Private to the package: the kernel layer and the module library have no other users.
set(QARN_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qarn_test)
file(RELATIVE_PATH QARN_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/qarn_test)
file(RELATIVE_PATH QARN_LIBS_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/qarn_test)
