# Installs the build into a fresh prefix and checks that exactly the three
# programs arrive in bin/, with their manual pages and the bash completion
# of scrtool and rolconv.  cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
file(REMOVE_RECURSE ${PREFIX})
list(SORT installed)
set(expected bin/rolconv bin/scrplay bin/scrtool share/bash-completion/completions/rolconv
    share/bash-completion/completions/scrtool
    share/man/man1/rolconv.1 share/man/man1/scrplay.1 share/man/man1/scrtool.1
    share/man/man5/scr.5)
if(NOT installed STREQUAL "${expected}")
  message(FATAL_ERROR "installed: ${installed}")
endif()
