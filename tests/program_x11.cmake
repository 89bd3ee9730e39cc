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

# The window's daily work on the real program: edit in place, find, clear and undo, the last
# set at the next start, the tray menu.
quill_test(test_x11_daily X11 SOURCES test_x11_daily.cpp support/X11Session.cpp LIBS quillui)
add_dependencies(test_x11_daily quillbox paste_editor)
target_compile_definitions(test_x11_daily PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>"
  PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")
