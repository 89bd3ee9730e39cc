quill_test(test_last_set SOURCES test_last_set.cpp)
quill_test(test_copied_and_tray SOURCES test_copied_and_tray.cpp LIBS quillui)
