quill_test(test_safe_replace LINUX SOURCES test_safe_replace.cpp)
