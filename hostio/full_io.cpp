// One loop for every transfer: the call's own step, repeated.
#include "hostio/full_io.h"

#include <unistd.h>

#include <cerrno>

namespace hostio {

namespace {

// Runs `step(done)` until `n` bytes are moved, the step returns 0 (the end)
// or fails other than by EINTR. Returns the bytes moved, or -1.
template <typename Step>
ssize_t transfer(size_t n, Step step) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = step(done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += size_t(r);
  }
  return ssize_t(done);
}

}  // namespace

ssize_t read_full(int fd, uint8_t* out, size_t n) {
  return transfer(n, [&](size_t done) { return ::read(fd, out + done, n - done); });
}

bool write_full(int fd, const uint8_t* data, size_t n) {
  const ssize_t r = transfer(n, [&](size_t done) { return ::write(fd, data + done, n - done); });
  if (r >= 0 && size_t(r) < n) errno = EIO;
  return r >= 0 && size_t(r) == n;
}

bool pwrite_full(int fd, const uint8_t* data, size_t n, int64_t at) {
  const ssize_t r = transfer(n, [&](size_t done) {
    return ::pwrite(fd, data + done, n - done, off_t(at + int64_t(done)));
  });
  if (r >= 0 && size_t(r) < n) errno = EIO;
  return r >= 0 && size_t(r) == n;
}

}  // namespace hostio
