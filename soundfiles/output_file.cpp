// Output files with positioning, and the spool for unpositionable output.
#include "soundfiles/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hostio/full_io.h"

namespace soundfiles {

namespace {

// An unlinked temporary file in $TMPDIR (or /tmp); -1 on failure.
int spool_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/scrtool-spool-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // The open descriptor keeps the file usable without its name, and the system frees its space
  // however the process ends.
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

OutputFile::~OutputFile() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  if (owns_copy_to_ && copy_to_ >= 0) ::close(copy_to_);
}

// The reason comes from errno, so this must directly follow the call that failed.
bool OutputFile::failed(const char* what) {
  error_ = "cannot " + std::string(what) + " " + name_ + ": " + std::strerror(errno);
  return false;
}

// Output that cannot be positioned (a pipe, a terminal, a socket) is a
// stream: the file is made in the spool and copied to `to` at the end.
bool OutputFile::stream_to(int to, bool owned) {
  fd_ = spool_file();
  if (fd_ < 0) {
    if (owned) ::close(to);
    return failed("make a temporary file for");
  }
  owns_fd_ = true;
  copy_to_ = to;
  owns_copy_to_ = owned;
  return true;
}

bool OutputFile::open(const std::string& path) {
  if (path == "-") {
    name_ = "standard output";
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    const off_t at = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (flags >= 0 && at >= 0 && !(flags & O_APPEND)) {
      fd_ = STDOUT_FILENO;
      base_ = at;
      return ::ftruncate(fd_, at) == 0 || errno == EINVAL || failed("write");
    }
    return stream_to(STDOUT_FILENO, false);
  }
  name_ = path;
  // Without blocking: a named pipe opened for reading and writing never
  // waits, and shows what it is.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0 && errno == EACCES)
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) return failed("create");
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) {
    // Written as a shell's redirection writes it: opened for writing
    // alone, once a reader has it open, so that a reader that goes away
    // ends the writing instead of leaving it waiting on a full pipe.
    ::close(fd_);
    fd_ = -1;
    int fifo = -1;
    do {
      fifo = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fifo < 0 && errno == EINTR);
    if (fifo < 0) return failed("create");
    return stream_to(fifo, true);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  owns_fd_ = true;
  if (::lseek(fd_, 0, SEEK_CUR) < 0 && errno == ESPIPE) {
    const int stream = fd_;
    owns_fd_ = false;
    return stream_to(stream, true);
  }
  return true;
}

bool OutputFile::write(const void* data, size_t n) {
  if (!hostio::pwrite_full(fd_, static_cast<const uint8_t*>(data), n, base_ + position_))
    return failed("write");
  position_ += int64_t(n);
  // Rewriting earlier bytes after a seek leaves the length alone; only going past the end extends
  // it.
  if (position_ > length_) length_ = position_;
  return true;
}

bool OutputFile::write_at(uint64_t offset, const void* data, size_t n) {
  if (!hostio::pwrite_full(fd_, static_cast<const uint8_t*>(data), n, base_ + int64_t(offset)))
    return failed("write");
  if (int64_t(offset + n) > length_) length_ = int64_t(offset + n);
  return true;
}

int64_t OutputFile::seek(int64_t offset, int whence) {
  const int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : length_;
  // A position past the end is accepted and does not change length_ until something is written
  // there.
  if (from + offset < 0) return -1;
  position_ = from + offset;
  return position_;
}

int64_t OutputFile::read(void* data, size_t n) {
  const ssize_t r = ::pread(fd_, data, n, base_ + position_);
  if (r < 0) return -1;
  position_ += r;
  return r;
}

bool OutputFile::close() {
  if (fd_ < 0) return error_.empty();
  bool ok = error_.empty();
  if (ok && copy_to_ >= 0) {
    std::vector<uint8_t> buffer(1 << 16);
    for (int64_t at = 0; ok && at < length_;) {
      const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
      if (got <= 0) {
        ok = failed("read back the temporary file for");
        break;
      }
      ok = hostio::write_full(copy_to_, buffer.data(), size_t(got)) || failed("write");
      at += got;
    }
  }
  if (owns_fd_ && ::close(fd_) != 0 && ok) ok = failed("write");
  if (owns_copy_to_ && ::close(copy_to_) != 0 && ok) ok = failed("write");
  fd_ = -1;
  owns_fd_ = false;
  copy_to_ = -1;
  owns_copy_to_ = false;
  return ok;
}

}  // namespace soundfiles
