// Writing 16-bit mono sound as FLAC to an OutputFile, with a title tag.
// The encoder is libsndfile's (flac_writer.cpp), through our own I/O; its
// failures are told in our words: the system's reason when a write
// failed, else what could not be made. A build without libsndfile (the
// web page's) links flac_writer_none.cpp instead, which makes no FLAC
// file and says so.
#ifndef SOUNDFILES_FLAC_WRITER_H
#define SOUNDFILES_FLAC_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "soundfiles/output_file.h"

struct sf_private_tag;

namespace soundfiles {

class FlacWriter {
 public:
  FlacWriter() = default;
  ~FlacWriter();
  FlacWriter(const FlacWriter&) = delete;
  FlacWriter& operator=(const FlacWriter&) = delete;

  // Starts the file at `rate` Hz in `out`; false with error() on failure.
  bool open(OutputFile& out, int rate, const std::string& title);
  bool write(const int16_t* samples, size_t n);
  // Finishes the file (not the OutputFile); false if it could not be.
  bool close();
  const std::string& error() const { return error_; }

 private:
  bool failed(const std::string& what);

  sf_private_tag* file_ = nullptr;
  OutputFile* out_ = nullptr;
  std::string error_;
};

}  // namespace soundfiles

#endif
