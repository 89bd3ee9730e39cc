# What the Windows packages hold, as `cmake --install` lays it out: one folder with the program,
# the Qt libraries and plug-ins it loads and no others, the compiler's runtime, the German texts
# of Qt's own dialogs, both user guides and the licence. scripts/package-windows.sh packs that
# folder as the portable zip and the installer.

# The Qt folder of this build: <prefix>/lib/cmake/Qt6Core -> <prefix>.
get_filename_component(QUILLBOX_QT_PREFIX "${Qt6Core_DIR}/../../.." ABSOLUTE)

install(TARGETS quillbox RUNTIME DESTINATION .)
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/quillbox.exe\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")

set(qt_libraries Core Gui Widgets)
if(TARGET Qt6::Network)
  list(APPEND qt_libraries Network)
endif()
foreach(library ${qt_libraries})
  install(FILES ${QUILLBOX_QT_PREFIX}/bin/Qt6${library}.dll DESTINATION .)
endforeach()
install(FILES ${QUILLBOX_QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
install(FILES ${QUILLBOX_QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles)
# The plug-ins and translations are found beside the program, wherever it was put.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf DESTINATION .)

# The compiler's runtime, from the cross-compiler that built the program.
foreach(runtime libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "The compiler's runtime ${runtime} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  install(FILES ${runtime_path} DESTINATION .)
endforeach()

# The German texts of Qt's own buttons and dialogs: the same file the Linux build uses.
find_file(QUILLBOX_QTBASE_DE qtbase_de.qm
  PATHS ${QUILLBOX_QT_PREFIX}/translations /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(QUILLBOX_QTBASE_DE)
  install(FILES ${QUILLBOX_QTBASE_DE} DESTINATION translations)
else()
  message(WARNING "qtbase_de.qm not found (package qt6-translations-l10n): Qt's own dialogs stay English")
endif()

install(FILES ${QUILLBOX_HELP_PDFS} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
