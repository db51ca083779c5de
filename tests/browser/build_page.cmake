# Configures and builds the web preset in SOURCE_DIR (build/web/), for the
# browser tests: cmake -DSOURCE_DIR=... -P build_page.cmake
foreach(step "--preset;web" "--build;--preset;web;-j;4")
  execute_process(COMMAND ${CMAKE_COMMAND} ${step} WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake ${step} failed in ${SOURCE_DIR}")
  endif()
endforeach()
