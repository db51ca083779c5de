# Toolchain of the web build: the Emscripten that em++ on PATH belongs to
# (Debian's emscripten package), found through its em-config.
find_program(SCR_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${SCR_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE SCR_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${SCR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
