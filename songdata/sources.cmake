# The song reader's sources, the one list that the host build (songdata
# library) and the DOS build (SCRPLAY.COM) both compile.
set(SONGDATA_SOURCES ${CMAKE_CURRENT_LIST_DIR}/song_reader.cpp)
