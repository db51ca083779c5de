// Bounded reading of song files.
#include "tools/scrtool/song_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_memory.h"
#include "regularfile/regular_file.h"

namespace scrtool {

namespace {

// Reads up to `n` bytes into `out`, from where the file stands; -1 on error.
ssize_t read_up_to(int fd, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += size_t(r);
  }
  return ssize_t(got);
}

}  // namespace

SongFile read_song_file(const std::string& path) {
  SongFile f;
  // A FIFO, device or folder is refused at once rather than read or waited on.
  const int fd = regular_file_open(path.c_str());
  if (fd < 0) {
    f.error = regular_file_error(path, errno);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > SONG_FILE_READ_LIMIT) {
    f.too_long = true;
  } else {
    f.bytes.resize(SONG_FILE_READ_LIMIT);
    const ssize_t got = read_up_to(fd, f.bytes.data(), f.bytes.size());
    // One byte past the limit tells a longer file (or a device) apart.
    uint8_t more = 0;
    const ssize_t past = got == ssize_t(SONG_FILE_READ_LIMIT) ? read_up_to(fd, &more, 1) : 0;
    if (got < 0 || past < 0) {
      f.error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return f;
    }
    f.bytes.resize(size_t(got));
    if (past == 1) {
      f.too_long = true;
      f.bytes.clear();
    }
  }
  ::close(fd);
  f.readable = true;
  if (f.too_long) {
    f.error = path + " is longer than " + std::to_string(SONG_FILE_READ_LIMIT) +
              " bytes: too long for any player";
  } else if (f.bytes.empty()) {
    f.error = path + " is empty: no player loads it";
  } else if (f.bytes.size() > PLATFORM_HEAP_SIZE) {
    f.error = path + " has " + std::to_string(f.bytes.size()) + " bytes: more than the player's " +
              std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer";
  } else {
    f.loadable = true;
  }
  return f;
}

}  // namespace scrtool
