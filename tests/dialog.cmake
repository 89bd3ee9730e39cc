quill_test(test_dialog SOURCES test_dialog.cpp LIBS quillui)
quill_test(test_window_delivery SOURCES test_window_delivery.cpp LIBS quillui)
quill_test(test_window_parts SOURCES test_window_parts.cpp LIBS quillui)
