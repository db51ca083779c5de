# Speed of the OPL2 chip emulator, as a multiple of real time, beside the
# baseline core in the same run: the chip/ folder of the commit tagged
# chip-baseline, taken from the repository's history when the build is
# configured. Without git or without the tag the baseline cases are left
# out and the benchmark runs the core alone.
set(CHIP_BASELINE_TAG chip-baseline)
set(CHIP_BASELINE_DIR ${CMAKE_CURRENT_BINARY_DIR}/chip_baseline)
set(CHIP_BASELINE_COMMIT "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --verify --quiet
            ${CHIP_BASELINE_TAG}^{commit}
    OUTPUT_VARIABLE CHIP_BASELINE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(CHIP_BASELINE_COMMIT AND NOT EXISTS ${CHIP_BASELINE_DIR}/${CHIP_BASELINE_COMMIT})
  file(REMOVE_RECURSE ${CHIP_BASELINE_DIR})
  file(MAKE_DIRECTORY ${CHIP_BASELINE_DIR})
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar
            --output=${CHIP_BASELINE_DIR}/chip.tar ${CHIP_BASELINE_COMMIT} chip/
    RESULT_VARIABLE archived ERROR_QUIET)
  if(archived EQUAL 0)
    file(ARCHIVE_EXTRACT INPUT ${CHIP_BASELINE_DIR}/chip.tar DESTINATION ${CHIP_BASELINE_DIR})
    file(TOUCH ${CHIP_BASELINE_DIR}/${CHIP_BASELINE_COMMIT})
  else()
    set(CHIP_BASELINE_COMMIT "")
  endif()
endif()
if(CHIP_BASELINE_COMMIT)
  message(STATUS "chip_bench: baseline core from ${CHIP_BASELINE_TAG} (${CHIP_BASELINE_COMMIT})")
  file(GLOB CHIP_BASELINE_SOURCES ${CHIP_BASELINE_DIR}/chip/*.cpp)
  add_library(chip_baseline STATIC ${CHIP_BASELINE_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/chip_baseline_core.cpp)
  # The baseline's own headers before the tree's, and its namespace (opl2
  # or chip, whichever it had) renamed so that both cores link together.
  target_include_directories(chip_baseline BEFORE PRIVATE ${CHIP_BASELINE_DIR}
    ${CHIP_BASELINE_DIR}/chip)
  target_compile_definitions(chip_baseline PRIVATE opl2=chip_baseline_core
    chip=chip_baseline_core)
else()
  message(STATUS "chip_bench: no tag ${CHIP_BASELINE_TAG} in this clone's history: "
    "the baseline cases are left out")
endif()

add_executable(chip_bench ${CMAKE_CURRENT_LIST_DIR}/chip_bench.cpp)
target_link_libraries(chip_bench PRIVATE machine chip_reference benchmark::benchmark_main)
target_compile_definitions(chip_bench PRIVATE
  CANON_SONG="${PROJECT_BINARY_DIR}/examples/canon2.scr"
  CHIP_REFERENCE_DIR="${PROJECT_SOURCE_DIR}/tests/chip/reference")
add_dependencies(chip_bench examples)
if(TARGET chip_baseline)
  target_link_libraries(chip_bench PRIVATE chip_baseline)
  target_compile_definitions(chip_bench PRIVATE CHIP_BENCH_BASELINE)
endif()
