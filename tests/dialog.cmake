quill_test(test_dialog SOURCES test_dialog.cpp LIBS quillui)
quill_test(test_window_delivery SOURCES test_window_delivery.cpp LIBS quillui)
quill_test(test_window_parts SOURCES test_window_parts.cpp LIBS quillui)
# The window on a laptop's 1366 x 768 screen, with a 1920 x 1080 monitor to its right.
quill_test(test_dialog_fit SOURCES test_dialog_fit.cpp LIBS quillui)
if(TEST test_dialog_fit)
  set(laptop_screens "offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/offscreen-laptop.json")
  if(WIN32)
    # Wine hands a QT_ variable to a Windows program only when it is set as WINEQT_; the path has
    # no drive letter (a colon would end the plugin's argument), so it is found on the drive the
    # test runs in. The offscreen screens measure text with the same DejaVu fonts as on Linux.
    set_tests_properties(test_dialog_fit PROPERTIES ENVIRONMENT
      "WINEQT_QPA_PLATFORM=${laptop_screens};WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
  else()
    set_tests_properties(test_dialog_fit PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${laptop_screens}")
  endif()
endif()
