quill_test(test_dialog SOURCES test_dialog.cpp LIBS quillui)
