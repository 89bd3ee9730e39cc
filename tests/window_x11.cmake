if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# The dialog in this process on a real display: the real clipboard, the real X11 backend,
# and a small editor of our own in another process.
quill_test(test_x11_window X11 SOURCES test_x11_window.cpp support/X11Session.cpp LIBS quillui quillx11)
add_dependencies(test_x11_window paste_editor)
target_compile_definitions(test_x11_window PRIVATE PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")
