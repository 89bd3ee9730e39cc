# The Windows backend's key names and hold rules: plain rules, tried on every system.
quill_test(test_windows_keys SOURCES test_windows_keys.cpp ${PROJECT_SOURCE_DIR}/src/platform/windows/WindowsKeys.cpp)

# Windows only: names in any script, long paths, a file another program holds, another drive, and
# the named pipe of the one copy per folder. Runs under Wine on Linux hosts.
if(WIN32)
  quill_test(test_windows_files SOURCES test_windows_files.cpp LIBS Qt6::Network)
endif()
