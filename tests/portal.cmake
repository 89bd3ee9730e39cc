# A stand-in for the desktop portal service on a private session bus (scripts/with-session-bus.sh),
# for tests of the Wayland desktop's permission to type keys and its global shortcuts.
add_executable(fake_portal tools/fake_portal.cpp)
target_link_libraries(fake_portal PRIVATE Qt6::Core Qt6::DBus)

add_test(NAME fake_portal_check
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-session-bus.sh
    ${CMAKE_CURRENT_SOURCE_DIR}/portal/fake_portal_check.sh $<TARGET_FILE:fake_portal>)
set_tests_properties(fake_portal_check PROPERTIES LABELS unit SKIP_RETURN_CODE 77 TIMEOUT 120)
