// The FLAC writer of a build without libsndfile (the web page's, which
// saves WAV): every FLAC file is refused with the reason.
#include "soundfiles/flac_writer.h"

namespace soundfiles {

FlacWriter::~FlacWriter() = default;

bool FlacWriter::failed(const std::string& what) {
  error_ = what;
  return false;
}

bool FlacWriter::open(OutputFile& out, int, const std::string&) {
  out_ = &out;
  return failed("cannot make a FLAC file in " + out.name() +
                ": this build writes WAV and VGM only");
}

bool FlacWriter::write(const int16_t*, size_t) { return file_ != nullptr; }

bool FlacWriter::close() { return error_.empty(); }

}  // namespace soundfiles
