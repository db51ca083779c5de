# The web build's nlohmann-json: the system's headers alone (Debian's
# header-only package), without the rest of the system's include folder,
# whose C library headers are not emscripten's.
find_path(SCR_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include REQUIRED
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(scr_nlohmann_only ${CMAKE_BINARY_DIR}/nlohmann_json_include)
  file(MAKE_DIRECTORY ${scr_nlohmann_only})
  file(CREATE_LINK ${SCR_NLOHMANN_JSON_INCLUDE}/nlohmann ${scr_nlohmann_only}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${scr_nlohmann_only})
endif()
