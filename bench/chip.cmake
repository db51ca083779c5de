# Speed of the OPL2 chip emulator, as a multiple of real time, beside the
# baseline core in the same run: the chip/ folder of the commit named in
# CHIP_BASELINE_REF, taken from the repository's history when the build is
# configured. Without git, or when the history lacks the commit (a shallow
# clone), the configure step says what to do and the benchmark runs the
# core alone.
set(CHIP_BASELINE_REF 0990246 CACHE STRING
  "Commit whose chip/ folder chip_bench measures beside the core")
set(CHIP_BASELINE_DIR ${CMAKE_CURRENT_BINARY_DIR}/chip_baseline)
set(CHIP_BASELINE_COMMIT "")
set(CHIP_BASELINE_WHY "git was not found")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --verify --quiet
            ${CHIP_BASELINE_REF}^{commit}
    OUTPUT_VARIABLE CHIP_BASELINE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --is-shallow-repository
    OUTPUT_VARIABLE CHIP_BASELINE_SHALLOW OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(CHIP_BASELINE_SHALLOW STREQUAL "true")
    set(CHIP_BASELINE_WHY "this clone is shallow and lacks commit ${CHIP_BASELINE_REF}: "
      "run `git fetch --unshallow` and configure again, or name a commit it has "
      "with -DCHIP_BASELINE_REF=COMMIT")
  else()
    set(CHIP_BASELINE_WHY "this clone's history has no commit ${CHIP_BASELINE_REF}: "
      "fetch it, or name a commit it has with -DCHIP_BASELINE_REF=COMMIT")
  endif()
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
    set(CHIP_BASELINE_WHY "git archive of ${CHIP_BASELINE_REF} failed")
  endif()
endif()
if(CHIP_BASELINE_COMMIT)
  message(STATUS "chip_bench: baseline core from ${CHIP_BASELINE_REF} (${CHIP_BASELINE_COMMIT})")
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
  string(CONCAT CHIP_BASELINE_WHY ${CHIP_BASELINE_WHY})
  message(STATUS "chip_bench: no baseline core, the baseline cases are left out: "
    "${CHIP_BASELINE_WHY}")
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
