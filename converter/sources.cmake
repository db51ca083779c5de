# The conversion core's sources, the one list that the host build
# (converter library) and the DOS build (ROLCONV.COM) both compile.
set(CONVERTER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/score_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bank_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_song.cpp)
