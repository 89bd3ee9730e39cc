if(NOT TARGET quillportal)
  return()
endif()
# A stand-in for the desktop portal service on a private session bus (scripts/with-session-bus.sh),
# for tests of the Wayland desktop's permission to type keys and its global shortcuts.
add_executable(fake_portal tools/fake_portal.cpp)
target_link_libraries(fake_portal PRIVATE Qt6::Core Qt6::DBus)
# The shortcut list as the program passes it (a header of its own, nothing linked).
target_include_directories(fake_portal PRIVATE ${PROJECT_SOURCE_DIR}/src)

add_test(NAME fake_portal_check
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-session-bus.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/portal/fake_portal_check.sh $<TARGET_FILE:fake_portal>)
set_tests_properties(fake_portal_check PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120)

# The program's side: the paste keys' permission kept between runs by its token, a refusal, no
# portal at all, and the desktop's shortcut.
add_executable(test_portal test_portal.cpp)
target_link_libraries(test_portal PRIVATE quillfake quillportal quillwayland Qt6::Test)
target_include_directories(test_portal PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(test_portal PRIVATE FAKE_PORTAL="$<TARGET_FILE:fake_portal>")
add_dependencies(test_portal fake_portal)
add_test(NAME test_portal
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-session-bus.sh $<TARGET_FILE:test_portal>)
set_tests_properties(test_portal PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 900
  ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The real program with the stand-in portal: asked once, kept, refused.
add_test(NAME portal_program
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-session-bus.sh ${CMAKE_CURRENT_SOURCE_DIR}/portal/program_portal.sh
    $<TARGET_FILE:quillbox> $<TARGET_FILE:fake_portal> $<TARGET_FILE:paste_editor>)
set_tests_properties(portal_program PROPERTIES LABELS x11 RUN_SERIAL TRUE SKIP_RETURN_CODE 77 TIMEOUT 300)
