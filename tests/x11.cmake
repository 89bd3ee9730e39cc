if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# A tiny editor window for tests that type and paste into another application.
add_executable(paste_editor tools/paste_editor.cpp)
target_link_libraries(paste_editor PRIVATE Qt6::Widgets)

# The X11 backend against a real display (run it under scripts/with-xvfb.sh).
quill_test(test_x11_input X11 SOURCES test_x11_input.cpp LIBS quillx11 X11::X11 X11::Xtst)
add_dependencies(test_x11_input paste_editor)
target_compile_definitions(test_x11_input PRIVATE PASTE_EDITOR_PATH="$<TARGET_FILE:paste_editor>")

# A keyboard of its own for tests: keys typed through a device other than the display's XTEST
# keyboard, as a person's keyboard is.
add_executable(typist tools/typist.cpp)
target_link_libraries(typist PRIVATE X11::X11 X11::Xi X11::Xtst)

# An editor that fetches the pasted selection while it goes on taking keys, as many toolkits do.
add_executable(async_editor tools/async_editor.cpp)
target_link_libraries(async_editor PRIVATE X11::X11)
