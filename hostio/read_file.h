// Reading a file that a user names, whole but within a bound: it is
// opened only if it is a regular file (regularfile/, so a FIFO, device or
// folder is refused at once), and a file longer than the bound is reported
// as too long without being read, however large it is. Memory stays near
// the file's own size. The name "-" reads standard input, whatever it is
// (a pipe, a terminal, a file), within the same bound.
#ifndef HOSTIO_READ_FILE_H
#define HOSTIO_READ_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostio {

struct FileBytes {
  bool opened = false;    // opened and read (false: `error` says why)
  bool too_long = false;  // longer than the bound: `bytes` is empty
  size_t limit = 0;       // the bound it was read against
  uint64_t size = 0;      // the file's size as its system gave it, or the bytes read
  std::vector<uint8_t> bytes;
  std::string
      error;  // "cannot open X: reason", "X is not a regular file" or "cannot read X: reason"
};

// At most `limit` bytes of the file at `path`.
FileBytes read_file(const std::string& path, size_t limit);

// The same with the bound chosen by what the file starts with: its first
// `head` bytes (fewer for a shorter file) are handed to `limit_for`.
FileBytes read_file(const std::string& path, size_t head,
                    const std::function<size_t(const uint8_t* start, size_t n)>& limit_for);

}  // namespace hostio

#endif
