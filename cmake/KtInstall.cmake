# Installed layout: the host program with App and the solver shim in lib/ beside it (where the
# host looks for them), a Kestrune_Timetable link on the PATH, the desktop entry that opens
# ".ktt" files (%F) and the MIME type that names them.
include(GNUInstallDirs)

set(KT_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/kestrune-timetable)
install(TARGETS Kestrune_Timetable RUNTIME DESTINATION ${KT_INSTALL_APPDIR})
install(TARGETS App ktsolver LIBRARY DESTINATION ${KT_INSTALL_APPDIR}/lib)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(RELATIVE_PATH target \"/${CMAKE_INSTALL_BINDIR}\" \"/${KT_INSTALL_APPDIR}/Kestrune_Timetable\")
  file(CREATE_LINK \"\${target}\" \"\${bin}/Kestrune_Timetable\" SYMBOLIC)
")
install(FILES ${PROJECT_SOURCE_DIR}/assets/linux/com.kestrune.timetable.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/linux/com.kestrune.timetable.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
