if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# The real program's window on a real display: placement, tips, the list's double-click.
quill_test(test_x11_program_window X11 SOURCES test_x11_program_window.cpp support/X11Session.cpp LIBS quillui)
add_dependencies(test_x11_program_window quillbox paste_editor)
target_compile_definitions(test_x11_program_window PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>"
  PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")
