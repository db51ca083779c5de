# Toolchain for the 16-bit real-mode DOS build: the system's own g++ and
# GNU ld, producing flat .COM images (one 64 KB segment, origin 0x100).
# Use with:  cmake -S . -B build-dos -G Ninja -DSCR_TARGET_DOS=ON \
#                -DCMAKE_TOOLCHAIN_FILE=platform/dos/toolchain.cmake
# The generated code uses 32-bit registers and instructions: it needs a 386
# or later.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(SCR_DOS_TOOLCHAIN ON)

find_program(SCR_DOS_GCC NAMES gcc REQUIRED)
find_program(SCR_DOS_GXX NAMES g++ REQUIRED)
find_program(SCR_DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(SCR_DOS_OBJCOPY NAMES objcopy REQUIRED)
set(CMAKE_C_COMPILER ${SCR_DOS_GCC})
set(CMAKE_CXX_COMPILER ${SCR_DOS_GXX})
set(CMAKE_ASM_COMPILER ${SCR_DOS_GCC})
set(CMAKE_LINKER ${SCR_DOS_LD})
set(CMAKE_OBJCOPY ${SCR_DOS_OBJCOPY})

# Nothing can be linked during CMake's compiler checks: there is no C
# library and no start-up file for them.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Freestanding real-mode code: no library, no unwinding tables, no hidden
# calls to guards or checks that a DOS program would have to provide.
set(SCR_DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -nostdlib -fno-stack-protector -fcf-protection=none -ffunction-sections -fdata-sections -Os")
set(CMAKE_C_FLAGS_INIT "${SCR_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SCR_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
