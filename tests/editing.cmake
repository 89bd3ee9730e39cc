quill_test(test_editing SOURCES test_editing.cpp)
