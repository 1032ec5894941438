# What `cmake --install` puts under the prefix: the programs in bin/, their two shared
# libraries in lib/qarn_test/, the panel file in share/qarn_test/ (where the installed
# program looks for it), the desktop entry, the icons and the user's documents.
set(programs qarn_emulator qarn_cli)
if(TARGET qarn_test)
  list(PREPEND programs qarn_test)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS qarn_kernel qarn_wrapper LIBRARY DESTINATION ${QARN_INSTALL_LIBDIR})
set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${QARN_LIBS_FROM_PROGRAM}")
set_target_properties(qarn_wrapper PROPERTIES INSTALL_RPATH "$ORIGIN")

if(TARGET qarn_test)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/test.uir DESTINATION ${QARN_INSTALL_DATADIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/qarn_test.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/qarn_test.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/qarn_test.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

# The README's pictures keep their place beside it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/docs/emulator.md
  ${PROJECT_SOURCE_DIR}/docs/module-commands.md
  ${PROJECT_SOURCE_DIR}/docs/device-link.md
  ${PROJECT_SOURCE_DIR}/docs/panel-file.md
  ${PROJECT_SOURCE_DIR}/docs/measurements.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
