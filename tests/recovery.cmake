# The copy of unsaved changes: kept while the window holds them, offered back at the next start.
quill_test(test_recovery_copy SOURCES test_recovery_copy.cpp)
