# The time from an edit in the page's editor to its sound being ready.
add_executable(edit_sound_bench ${CMAKE_CURRENT_LIST_DIR}/edit_sound_bench.cpp)
target_link_libraries(edit_sound_bench PRIVATE scoremodel converter_memory machine songtime
  benchmark::benchmark)
