if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# The real program in a fresh folder on a real display with a window manager.
quill_test(test_x11_program X11 SOURCES test_x11_program.cpp support/X11Session.cpp)
add_dependencies(test_x11_program quillbox)
target_compile_definitions(test_x11_program PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>")
add_dependencies(test_x11_program paste_editor)
target_compile_definitions(test_x11_program PRIVATE PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")
target_compile_definitions(test_x11_program PRIVATE QUILLBOX_HELP_DIR="${QUILLBOX_HELP_DIR}")

# The AltGr entry with the real program and xterm, as a fast typist uses it.
quill_test(test_x11_entry X11 SOURCES test_x11_entry.cpp support/X11Session.cpp)
add_dependencies(test_x11_entry quillbox typist async_editor)
target_compile_definitions(test_x11_entry PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>"
  TYPIST_BINARY="$<TARGET_FILE:typist>" ASYNC_EDITOR_BINARY="$<TARGET_FILE:async_editor>")
