if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# The real desktops of the distribution: KDE Plasma (kwin_wayland, scripts/with-kwin.sh) and GNOME
# (mutter, scripts/with-mutter.sh), each headless with XWayland, PipeWire and the desktop's own
# portal; the real program, a native Wayland Qt editor and a native GTK editor, and a keyboard of
# the desktop. Skipped (77) where the desktop is not installed.
foreach(desktop kwin mutter)
  add_test(NAME desktop_${desktop}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-${desktop}.sh
      ${CMAKE_CURRENT_SOURCE_DIR}/desktops/entry_paste.sh ${desktop} $<TARGET_FILE:quillbox>
      $<TARGET_FILE:paste_editor> 10)
  set_tests_properties(desktop_${desktop} PROPERTIES LABELS desktops RUN_SERIAL TRUE SKIP_RETURN_CODE 77
    TIMEOUT 300)
endforeach()
