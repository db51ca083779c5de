// The file a rendering goes to: a path, or "-" for standard output. The
// writers stream to it as they go and come back to the start for their
// headers, so output that cannot be positioned (standard output or a
// named path on a pipe, a named pipe, a terminal) is a stream: spooled to
// an unlinked temporary file and copied out when the file is closed, so
// memory stays flat whatever the length. A named pipe is opened for
// writing as a shell opens it, once a reader has it open. Every failure
// keeps the system's reason in error().
#ifndef SOUNDFILES_OUTPUT_FILE_H
#define SOUNDFILES_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace soundfiles {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates `path` ("-": standard output).
  bool open(const std::string& path);
  bool write(const void* data, size_t n);
  // Writes at `offset` from the file's start, leaving the position alone.
  bool write_at(uint64_t offset, const void* data, size_t n);
  // Positioning and reading as a stdio stream does, for the FLAC encoder.
  int64_t seek(int64_t offset, int whence);
  int64_t tell() const { return position_; }
  int64_t length() const { return length_; }
  int64_t read(void* data, size_t n);
  // Completes the file (copies a spool out); false if anything failed.
  bool close();

  // "cannot write NAME: reason" after a failure.
  const std::string& error() const { return error_; }
  // The path, or "standard output".
  const std::string& name() const { return name_; }

 private:
  bool failed(const char* what);
  bool stream_to(int to, bool owned);

  int fd_ = -1;       // where the bytes go now (the spool, if any)
  int copy_to_ = -1;  // the stream, when spooling
  bool owns_copy_to_ = false;
  int64_t base_ = 0;  // the file's start within fd_
  int64_t position_ = 0;
  int64_t length_ = 0;
  bool owns_fd_ = false;
  std::string name_;
  std::string error_;
};

}  // namespace soundfiles

#endif
