quill_test(test_altgr_entry SOURCES test_altgr_entry.cpp)
