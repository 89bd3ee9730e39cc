if(NOT TARGET quillx11) # needs a real X display and the X11 backend
  return()
endif()
# The real program's snippet files on a real display: formats kept, empty slots, saves in place.
quill_test(test_x11_files X11 SOURCES test_x11_files.cpp support/X11Session.cpp LIBS quillui)
add_dependencies(test_x11_files quillbox)
target_compile_definitions(test_x11_files PRIVATE QUILLBOX_BINARY="$<TARGET_FILE:quillbox>")
