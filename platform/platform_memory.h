/* The player's memory, as both platforms lay it out: the one heap that
 * holds the song buffer, and the stacks (the program's own above the heap
 * on DOS, and the timer interrupt entry's). Plain defines, so that the
 * assembly entry and the DOS link (CMake reads the values from here for
 * --defsym) take them from this one place. */
#ifndef PLATFORM_PLATFORM_MEMORY_H
#define PLATFORM_PLATFORM_MEMORY_H

#define PLATFORM_HEAP_SIZE 30000
#define PLATFORM_STACK_SIZE 512

#endif
