quill_test(test_find SOURCES test_find.cpp)
