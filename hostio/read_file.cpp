// Bounded whole-file reads through the regular-file opener.
#include "hostio/read_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hostio/full_io.h"
#include "regularfile/regular_file.h"

namespace hostio {

namespace {

// Read in steps of this much once past what the file's size promised.
constexpr size_t STEP = 1 << 16;
// The name that stands for standard input.
constexpr const char* STANDARD_INPUT = "-";

}  // namespace

FileBytes read_file(const std::string& path, size_t limit) {
  return read_file(path, 0, [limit](const uint8_t*, size_t) { return limit; });
}

FileBytes read_file(const std::string& path, size_t head,
                    const std::function<size_t(const uint8_t* start, size_t n)>& limit_for) {
  FileBytes f;
  const bool standard = path == STANDARD_INPUT;
  const int fd = standard ? STDIN_FILENO : regularfile::open(path.c_str());
  if (fd < 0) {
    f.error = regularfile::error_text(path, errno);
    return f;
  }
  auto closed = [&] {
    if (!standard) ::close(fd);
  };
  auto failed = [&] {
    f.error = "cannot read " + path + ": " + std::strerror(errno);
    f.bytes.clear();
    closed();
    return f;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed();
  // Only a regular file's size is a promise of how much will come.
  if (!S_ISREG(st.st_mode)) st.st_size = 0;
  f.size = uint64_t(st.st_size);
  f.bytes.resize(head);
  const ssize_t first = read_full(fd, f.bytes.data(), head);
  if (first < 0) return failed();
  f.bytes.resize(size_t(first));
  f.limit = limit_for(f.bytes.data(), f.bytes.size());
  if (uint64_t(st.st_size) > f.limit) {
    f.too_long = true;
  } else {
    // The size is a promise only: the file may grow while it is read, so
    // reading goes on to one byte past the bound.
    size_t got = f.bytes.size();
    f.bytes.resize(std::max(got, size_t(st.st_size)) + 1);
    for (;;) {
      const ssize_t r = read_full(fd, f.bytes.data() + got, f.bytes.size() - got);
      if (r < 0) return failed();
      got += size_t(r);
      if (got < f.bytes.size() || got > f.limit) break;
      f.bytes.resize(std::min(f.bytes.size() + STEP, f.limit + 1));
    }
    f.size = std::max<uint64_t>(f.size, got);
    if (got > f.limit) {
      f.too_long = true;
      got = 0;
    }
    f.bytes.resize(got);
  }
  if (f.too_long) f.bytes.clear();
  closed();
  f.opened = true;
  return f;
}

}  // namespace hostio
