# The start-up rules: application folder, display system, Qt's own options.
quill_test(test_start_up SOURCES test_start_up.cpp)

# The real program started the ways a user starts it: twice in one folder, after a crash, without a
# display, in a Wayland session, from the desktop menu.
if(TARGET quillx11 AND TARGET Qt6::DBus)
  quill_test(test_x11_start X11 SOURCES test_x11_start.cpp support/X11Session.cpp LIBS quillui Qt6::DBus)
  add_dependencies(test_x11_start quillbox paste_editor)
  target_compile_definitions(test_x11_start PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>"
    PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")
endif()

# One copy per folder: leftover locks, the starts the first copy serves, the private runtime folder.
quill_test(test_single_instance SOURCES test_single_instance.cpp)
