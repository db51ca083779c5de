# Installs the build into a fresh prefix and checks that exactly the three
# programs arrive in bin/, with their gzipped manual pages, the bash
# completion of scrtool and rolconv, the example scores, bank and songs,
# and the copyright file and changelog.  cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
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
    share/doc/fmsong/changelog.gz share/doc/fmsong/copyright
    share/fmsong/examples/canon.rol share/fmsong/examples/canon2.scr
    share/fmsong/examples/example.bnk share/fmsong/examples/rhythm.rol
    share/fmsong/examples/rhythm.scr
    share/man/man1/rolconv.1.gz share/man/man1/scrplay.1.gz share/man/man1/scrtool.1.gz
    share/man/man5/scr.5.gz)
if(NOT installed STREQUAL "${expected}")
  message(FATAL_ERROR "installed: ${installed}")
endif()
