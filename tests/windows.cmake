# The Windows backend's key names and hold rules: plain rules, tried on every system.
quill_test(test_windows_keys SOURCES test_windows_keys.cpp ${PROJECT_SOURCE_DIR}/src/platform/windows/WindowsKeys.cpp)
