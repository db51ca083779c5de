# Speed of the OPL2 chip emulator, as a multiple of real time, beside the
# baseline core (chip_baseline/, a frozen copy of the core before it was
# made sample-exact) and on the canon example's register stream.
add_library(chip_baseline STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/chip_timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/envelope_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/operator_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/opl2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/phase_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chip_baseline/rhythm.cpp)

add_executable(chip_bench ${CMAKE_CURRENT_LIST_DIR}/chip_bench.cpp)
target_link_libraries(chip_bench PRIVATE machine chip_baseline
  benchmark::benchmark_main)
target_compile_definitions(chip_bench PRIVATE
  CANON_SONG="${PROJECT_BINARY_DIR}/examples/canon2.scr")
add_dependencies(chip_bench examples)
