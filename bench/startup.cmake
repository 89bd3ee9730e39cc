# Start to first paint, as whole processes: Quillbox's dialog against a minimal dialog.
add_executable(startup_quillbox ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_compile_definitions(startup_quillbox PRIVATE STARTUP_QUILLBOX)
target_link_libraries(startup_quillbox PRIVATE quillui)
add_executable(startup_baseline ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_link_libraries(startup_baseline PRIVATE Qt6::Widgets)
# Writes the sets of the big-data runs (bench/bigdata.sh) into a temporary folder.
add_executable(make_bench_data ${CMAKE_CURRENT_LIST_DIR}/make_bench_data.cpp)
target_link_libraries(make_bench_data PRIVATE quillfake)
