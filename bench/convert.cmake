# Speed of the converter core on a 65,000-byte score, in memory.
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
target_link_libraries(convert_bench PRIVATE converter_memory rolwriter benchmark::benchmark)
