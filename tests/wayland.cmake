if(NOT TARGET quillwayland)
  return()
endif()
# The Wayland session tests: a headless sway (scripts/with-sway.sh) with XWayland, the real program,
# a native Wayland editor (foot) and a test keyboard typing through the compositor.
add_executable(test_keyboard wayland/test_keyboard.cpp)
target_link_libraries(test_keyboard PRIVATE quillwayland)

add_test(NAME wayland_entry
  COMMAND ${CMAKE_COMMAND} -E env QUILLBOX_BIN=$<TARGET_FILE:quillbox>
    ${PROJECT_SOURCE_DIR}/scripts/with-sway.sh ${CMAKE_CURRENT_SOURCE_DIR}/wayland/entry_paste.sh
    $<TARGET_FILE:quillbox> $<TARGET_FILE:test_keyboard>)
set_tests_properties(wayland_entry PROPERTIES LABELS wayland RUN_SERIAL TRUE SKIP_RETURN_CODE 77 TIMEOUT 180)

quill_test(test_wayland_platform SOURCES test_wayland_platform.cpp LIBS quillwayland)
