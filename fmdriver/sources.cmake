# The FM driver's sources, the one list that the host build (fmdriver
# library) and the DOS build (SCRPLAY.COM) both compile.
set(FMDRIVER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fm_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fm_voice.cpp)
