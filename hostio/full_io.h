// Reads and writes that move every byte asked for unless the file ends or
// fails: a call cut short, or interrupted by a signal before it moved
// anything (EINTR), is simply continued.
#ifndef HOSTIO_FULL_IO_H
#define HOSTIO_FULL_IO_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace hostio {

// Bytes read into `out` (fewer than `n` only at the end of the file), or
// -1 with errno set.
ssize_t read_full(int fd, uint8_t* out, size_t n);
// True once all `n` bytes are written; false with errno set.
bool write_full(int fd, const uint8_t* data, size_t n);
// The same at offset `at`, leaving the file position alone.
bool pwrite_full(int fd, const uint8_t* data, size_t n, int64_t at);

}  // namespace hostio

#endif
