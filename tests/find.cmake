quill_test(test_find SOURCES test_find.cpp)
quill_test(test_window_find SOURCES test_window_find.cpp LIBS quillui)
