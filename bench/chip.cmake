# Speed of the OPL2 chip emulator, as a multiple of real time.
add_executable(chip_bench ${CMAKE_CURRENT_LIST_DIR}/chip_bench.cpp)
target_link_libraries(chip_bench PRIVATE opl2_port benchmark::benchmark_main)
