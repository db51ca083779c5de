// Opening a file for reading only when it is a regular file, without ever
// blocking: a FIFO with no writer, a socket, a device or a directory is
// refused at once instead of hanging the program or being read as if it
// were a file. Host programs only.
#ifndef REGULARFILE_REGULAR_FILE_H
#define REGULARFILE_REGULAR_FILE_H

#include <stdio.h>
#include <sys/types.h>

#include <string>

namespace regularfile {

// A descriptor open for blocking reads, or -1 with errno set: the open's
// own error, EISDIR for a directory, EINVAL for anything else that is not
// a regular file (FIFO, socket, device).
int open(const char* path);

// The same with the caller's `flags` (O_RDWR, O_CREAT with `mode`,
// O_NOFOLLOW, ...), to which O_NONBLOCK (while the file is looked at),
// O_NOCTTY and O_CLOEXEC are added. With O_NOFOLLOW a symbolic link
// counts as no regular file (EINVAL).
int open_as(const char* path, int flags, mode_t mode = 0);
// The same with `path` within the folder open as `dir` (openat).
int open_at(int dir, const char* path, int flags, mode_t mode = 0);

// The same as a stdio stream in "rb" mode, or null with errno set.
FILE* open_stream(const char* path);

// What a program says when one of these opens failed with `error`:
// "PATH is not a regular file" for EINVAL, else "cannot open PATH: "
// and the system's reason.
std::string error_text(const std::string& path, int error);

}  // namespace regularfile

#endif
