// FLAC through libsndfile, over our own I/O.
#include "soundfiles/flac_writer.h"

#include <sndfile.h>

namespace soundfiles {

namespace {

// Encodes 16-bit mono samples through libsndfile, which reaches the OutputFile only through the
// callbacks here, passed to it as user data. open() hands over that table and the title, write()
// passes samples on, and close() lets the library finish before the OutputFile itself is closed.
// The OutputFile must therefore outlive an open encoder, since the destructor also ends in
// close().
OutputFile& file_of(void* user) { return *static_cast<OutputFile*>(user); }

sf_count_t io_length(void* user) { return file_of(user).length(); }
sf_count_t io_seek(sf_count_t offset, int whence, void* user) {
  return file_of(user).seek(offset, whence);
}
sf_count_t io_read(void* data, sf_count_t n, void* user) {
  return file_of(user).read(data, size_t(n));
}
// OutputFile writes the whole block or fails, so the count told to libsndfile is n or 0, never
// something between.
sf_count_t io_write(const void* data, sf_count_t n, void* user) {
  return file_of(user).write(data, size_t(n)) ? n : 0;
}
sf_count_t io_tell(void* user) { return file_of(user).tell(); }

SF_VIRTUAL_IO output_io = {io_length, io_seek, io_read, io_write, io_tell};

}  // namespace

FlacWriter::~FlacWriter() { close(); }

bool FlacWriter::failed(const std::string& what) {
  error_ = out_ && !out_->error().empty() ? out_->error() : what;
  return false;
}

bool FlacWriter::open(OutputFile& out, int rate, const std::string& title) {
  close();
  out_ = &out;
  error_.clear();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  const std::string made =
      "cannot make a FLAC file at " + std::to_string(rate) + " Hz in " + out.name();
  if (!sf_format_check(&info)) return failed(made);
  file_ = sf_open_virtual(&output_io, SFM_WRITE, &info, &out);
  if (!file_) return failed(made);
  // The title goes in before any samples, because FLAC keeps its metadata ahead of the audio.
  if (!title.empty() && sf_set_string(file_, SF_STR_TITLE, title.c_str()) != 0) {
    return failed("cannot tag " + out.name() + " with its title");
  }
  return true;
}

bool FlacWriter::write(const int16_t* samples, size_t n) {
  if (!file_) return false;
  if (sf_write_short(file_, samples, sf_count_t(n)) != sf_count_t(n)) {
    return failed("cannot write " + out_->name());
  }
  return true;
}

bool FlacWriter::close() {
  if (!file_) return error_.empty();
  const int status = sf_close(file_);
  file_ = nullptr;
  // sf_close can still write encoded sound, so the OutputFile's error is looked at after it, even
  // when the status is 0.
  if (status != 0 || !out_->error().empty()) return failed("cannot finish " + out_->name());
  return error_.empty();
}

}  // namespace soundfiles
