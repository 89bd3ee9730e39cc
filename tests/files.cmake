quill_test(test_safe_replace POSIX SOURCES test_safe_replace.cpp)
