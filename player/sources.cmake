# The player's sources, the one list that the host build (player library)
# and the DOS build (SCRPLAY.COM) both compile.
set(PLAYER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pitch_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/song_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer_hook.cpp)
