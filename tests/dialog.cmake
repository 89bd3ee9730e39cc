quill_test(test_dialog SOURCES test_dialog.cpp LIBS quillui)
quill_test(test_window_delivery SOURCES test_window_delivery.cpp LIBS quillui)
quill_test(test_window_parts LINUX SOURCES test_window_parts.cpp LIBS quillui)
# The window on a laptop's 1366 x 768 screen, with a 1920 x 1080 monitor to its right.
quill_test(test_dialog_fit LINUX SOURCES test_dialog_fit.cpp LIBS quillui)
if(TEST test_dialog_fit)
  set_tests_properties(test_dialog_fit PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/offscreen-laptop.json")
endif()
