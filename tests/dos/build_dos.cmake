# Configures (once) and builds the DOS configuration of the source tree:
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P build_dos.cmake
if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja -DSCR_TARGET_DOS=ON
            -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/platform/dos/toolchain.cmake
    RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "configuring the DOS build failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "building the DOS build failed")
endif()
