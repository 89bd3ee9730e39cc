add_executable(bench_placeholders ${CMAKE_CURRENT_LIST_DIR}/bench_placeholders.cpp)
target_link_libraries(bench_placeholders PRIVATE quillcore benchmark::benchmark)
