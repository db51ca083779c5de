# Builds the Debian package of the build in BUILD_DIR into WORK_DIR,
# has lintian check it (no error may be found), unpacks it with dpkg -x
# into a root of its own and runs the programs from there; removes
# WORK_DIR at the end.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DLINTIAN=... -P check_package.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND cpack -G DEB -B ${WORK_DIR}/out --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${WORK_DIR}/out/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "cpack -G DEB: status ${status}, ${count} packages\n${out}")
endif()
if(NOT LINTIAN)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "no lintian to check the package (scripts/install-deps --test installs it)")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error --tag-display-limit 0 ${debs}
                RESULT_VARIABLE lintian_status OUTPUT_VARIABLE lintian_out ERROR_VARIABLE lintian_out)
if(NOT lintian_status EQUAL 0)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR "lintian finds errors in the package (status ${lintian_status}):\n${lintian_out}")
endif()
execute_process(COMMAND dpkg -x ${debs} ${WORK_DIR}/root RESULT_VARIABLE status)
execute_process(COMMAND ${WORK_DIR}/root/usr/bin/scrtool --version
                RESULT_VARIABLE version_status OUTPUT_VARIABLE version)
execute_process(COMMAND ${WORK_DIR}/root/usr/bin/rolconv
                RESULT_VARIABLE usage_status OUTPUT_VARIABLE usage)
file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/root ${WORK_DIR}/root/*)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed: ${status}")
endif()
if(NOT version_status EQUAL 0 OR NOT version STREQUAL "scrtool ${VERSION}\n")
  message(FATAL_ERROR "scrtool --version from the package: status ${version_status}, '${version}'")
endif()
if(NOT usage_status EQUAL 255 OR NOT usage MATCHES "^Look, here's how it goes:")
  message(FATAL_ERROR "rolconv from the package: status ${usage_status}, '${usage}'")
endif()
message(STATUS "package installs: ${installed}")
