// The file is opened before it is looked at, so what is checked is what is
// read: O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and
// once fstat has shown a regular file the flag is cleared again.
#include "regularfile/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace regularfile {

namespace {

int refuse(int fd, int error) {
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

int open(const char* path) { return open_as(path, O_RDONLY); }

int open_as(const char* path, int flags, mode_t mode) {
  return open_at(AT_FDCWD, path, flags, mode);
}

int open_at(int dir, const char* path, int flags, mode_t mode) {
  int fd = ::openat(dir, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    // Only a socket, or a device with nothing behind it, fails so (and a
    // symbolic link under O_NOFOLLOW): a path that is there, but no file.
    if (errno == ENXIO || errno == ENODEV || (errno == ELOOP && (flags & O_NOFOLLOW))) {
      errno = EINVAL;
    }
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return refuse(fd, errno);
  if (S_ISDIR(st.st_mode)) return refuse(fd, EISDIR);
  if (!S_ISREG(st.st_mode)) return refuse(fd, EINVAL);
  const int now = fcntl(fd, F_GETFL);
  if (now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) return refuse(fd, errno);
  return fd;
}

FILE* open_stream(const char* path) {
  int fd = open(path);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (!file) refuse(fd, errno);
  return file;
}

std::string error_text(const std::string& path, int error) {
  if (error == EINVAL) return path + " is not a regular file";
  return "cannot open " + path + ": " + std::strerror(error);
}

}  // namespace regularfile
