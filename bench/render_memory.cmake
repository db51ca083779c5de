# Peak memory of scrtool render and trace over short and long runs.
add_executable(render_memory_bench ${CMAKE_CURRENT_LIST_DIR}/render_memory_bench.cpp)
target_link_libraries(render_memory_bench PRIVATE songdata_writer platform)
target_compile_definitions(render_memory_bench PRIVATE SCRTOOL_PATH="$<TARGET_FILE:scrtool>")
add_dependencies(render_memory_bench scrtool)
