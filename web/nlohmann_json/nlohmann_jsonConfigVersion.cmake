# The version of the system's nlohmann-json, from its own version file.
find_file(SCR_NLOHMANN_JSON_VERSION_FILE nlohmann_jsonConfigVersion.cmake
  PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(SCR_NLOHMANN_JSON_VERSION_FILE)
  include(${SCR_NLOHMANN_JSON_VERSION_FILE})
else()
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
