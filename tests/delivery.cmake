quill_test(test_clipboard SOURCES test_clipboard.cpp)
quill_test(test_delivery SOURCES test_delivery.cpp)
quill_test(test_tick_engine SOURCES test_tick_engine.cpp)
quill_test(test_own_window_entry SOURCES test_own_window_entry.cpp)
