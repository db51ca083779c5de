// Opening a file for reading only when it is a regular file, without ever
// blocking: a FIFO with no writer, a device or a directory is refused at
// once instead of hanging the program or being read as if it were a file.
// Host programs only.
#ifndef REGULARFILE_REGULAR_FILE_H
#define REGULARFILE_REGULAR_FILE_H

#include <stdio.h>

// A descriptor open for blocking reads, or -1 with errno set: the open's
// own error, EISDIR for a directory, EINVAL for anything else that is not
// a regular file (FIFO, socket, device).
int regular_file_open(const char* path);

// The same as a stdio stream in "rb" mode, or null with errno set.
FILE* regular_file_fopen(const char* path);

#endif
