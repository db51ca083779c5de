// DOS services that the DOS programs use beyond the platform seam
// (platform.h): the converter's files, written and read by position, its
// score in a memory block of its own, and the command line as DOS hands it
// over. Each is one INT 21h function or a few.
#ifndef PLATFORM_DOS_DOS_SERVICES_H
#define PLATFORM_DOS_DOS_SERVICES_H

#include <stdint.h>

// Creates the file, or empties it if it exists (function 3Ch), for
// writing; a handle, or -1.
int16_t dos_file_create(const char* path);
// Writes count bytes (function 40h); true when all of them were written.
bool dos_file_write(int16_t handle, const void* bytes, uint16_t count);
// Closes the file (function 3Eh); false when DOS reports a failure.
bool dos_file_close_checked(int16_t handle);
// Moves the file position to `position` from the start (function 42h);
// false when DOS refuses.
bool dos_file_seek(int16_t handle, uint32_t position);
// Whether the handle is a character device such as CON or NUL rather than
// a file (function 4400h).
bool dos_handle_is_device(int16_t handle);
// Reads up to count bytes to offset 0 of the segment (function 3Fh);
// returns how many were read.
uint16_t dos_file_read_to_segment(int16_t handle, uint16_t segment, uint16_t count);
// The fully qualified form of a path, such as C:\DIR\FILE.EXT (function
// 60h), into `name` of 128 bytes; false when DOS cannot qualify it.
bool dos_true_name(const char* path, char* name);

// Memory blocks (functions 4Ah, 48h, 49h). A .COM program owns all free
// memory when it starts: dos_shrink_to_image gives back what lies beyond
// its image (code, data, stack) so that blocks can be allocated.
bool dos_shrink_to_image();
// A block of `paragraphs` 16-byte units: its segment, or 0.
uint16_t dos_alloc_block(uint16_t paragraphs);
// The size in paragraphs of the largest block that could be allocated.
uint16_t dos_largest_free_block();
void dos_free_block(uint16_t segment);

// The byte at any real-mode address.
uint8_t dos_far_byte(uint16_t segment, uint16_t offset);

// The command line's words, split at blanks, copied as zero-terminated
// strings into `buffer` (DOS_COMMAND_BUFFER bytes hold any command tail);
// fills at most `max` entries of `words` and returns how many words there
// were.
enum : uint16_t { DOS_COMMAND_BUFFER = 128 };
uint16_t dos_command_words(char* buffer, const char** words, uint16_t max);
// The program's name as DOS gives it (the path after the environment's
// strings, such as C:\ROLCONV.COM), copied into `name` of `size` bytes;
// `fallback` where DOS gives none.
const char* dos_program_name(char* name, uint16_t size, const char* fallback);

#endif
