# Speed of scrtool draw and export on a 30,000-byte song, in memory.
add_executable(song_view_bench ${CMAKE_CURRENT_LIST_DIR}/song_view_bench.cpp)
target_link_libraries(song_view_bench PRIVATE pianoroll midiexport songtimeline machine
  songdata_writer benchmark::benchmark)
