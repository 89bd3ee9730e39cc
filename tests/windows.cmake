# The Windows backend's key names and hold rules: plain rules, tried on every system.
quill_test(test_windows_keys SOURCES test_windows_keys.cpp ${PROJECT_SOURCE_DIR}/src/platform/windows/WindowsKeys.cpp)

# Windows only: names in any script, long paths, a file another program holds, another drive, and
# the named pipe of the one copy per folder. Runs under Wine on Linux hosts.
if(WIN32)
  quill_test(test_windows_files SOURCES test_windows_files.cpp LIBS Qt6::Network)

  # The packed program pasting into Wine's Notepad: AltGr and Ctrl+Alt taps on US and German
  # layouts, Escape, a number with no slot, an arrow button and "save". It unpacks the zip that
  # scripts/package-windows.sh makes, so run ctest after packaging (`make windows-test` does).
  # The helpers type AltGr as Windows does and read Notepad's text; linked statically, they need
  # no library from the build.
  foreach(helper sendinput_altgr notepad_text)
    add_executable(${helper} windows/${helper}.cpp)
    target_link_options(${helper} PRIVATE -static)
  endforeach()
  add_test(NAME windows_program_paste
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/program_paste.sh
      ${CMAKE_BINARY_DIR}/quillbox-${PROJECT_VERSION}-windows-x64.zip
      $<TARGET_FILE:sendinput_altgr> $<TARGET_FILE:notepad_text>)
  set_tests_properties(windows_program_paste PROPERTIES LABELS windows RUN_SERIAL TRUE
    SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
