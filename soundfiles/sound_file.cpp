// libsndfile output of 16-bit mono WAV, RF64 and FLAC through our own I/O.
#include "soundfiles/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

#include "hostio/file_name.h"

namespace soundfiles {

namespace {

// Room kept for the header and tags below RIFF's 32-bit limit.
constexpr uint64_t RIFF_HEADER_ROOM = 1 << 16;

OutputFile& file_of(void* user) { return *static_cast<OutputFile*>(user); }

sf_count_t io_length(void* user) { return file_of(user).length(); }
sf_count_t io_seek(sf_count_t offset, int whence, void* user) {
  return file_of(user).seek(offset, whence);
}
sf_count_t io_read(void* data, sf_count_t n, void* user) {
  return file_of(user).read(data, size_t(n));
}
sf_count_t io_write(const void* data, sf_count_t n, void* user) {
  return file_of(user).write(data, size_t(n)) ? n : 0;
}
sf_count_t io_tell(void* user) { return file_of(user).tell(); }

SF_VIRTUAL_IO output_io = {io_length, io_seek, io_read, io_write, io_tell};

}  // namespace

OutputKind output_kind_named(const std::string& name) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  if (n == "wav") return OutputKind::wav;
  if (n == "flac") return OutputKind::flac;
  if (n == "vgm") return OutputKind::vgm;
  return OutputKind::unknown;
}

OutputKind output_kind(const std::string& path) {
  const std::string extension = hostio::extension_of(path);
  return extension.empty() ? OutputKind::unknown : output_kind_named(extension);
}

const char* output_kind_name(OutputKind kind) {
  switch (kind) {
    case OutputKind::wav: return "WAV";
    case OutputKind::flac: return "FLAC";
    case OutputKind::vgm: return "VGM";
    default: return "unknown";
  }
}

bool needs_rf64(uint64_t frames) { return frames * 2 > 0xFFFFFFFFull - RIFF_HEADER_ROOM; }

SoundFileWriter::~SoundFileWriter() { close(); }

bool SoundFileWriter::failed(const std::string& what) {
  error_ = out_ && !out_->error().empty() ? out_->error() : what;
  return false;
}

bool SoundFileWriter::open(OutputFile& out, OutputKind kind, int rate, uint64_t frames,
                           const std::string& title) {
  close();
  out_ = &out;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  if (kind == OutputKind::wav) {
    info.format = (needs_rf64(frames) ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  } else if (kind == OutputKind::flac) {
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  } else {
    return failed("not a sound file type");
  }
  const std::string made = std::string("cannot make a ") + output_kind_name(kind) + " file at " +
                           std::to_string(rate) + " Hz in " + out.name();
  if (!sf_format_check(&info)) return failed(made);
  file_ = sf_open_virtual(&output_io, SFM_WRITE, &info, &out);
  if (!file_) return failed(made);
  if (!title.empty() && sf_set_string(file_, SF_STR_TITLE, title.c_str()) != 0) {
    return failed("cannot tag " + out.name() + " with its title");
  }
  return true;
}

bool SoundFileWriter::write(const int16_t* samples, size_t n) {
  if (!file_) return false;
  if (sf_write_short(file_, samples, sf_count_t(n)) != sf_count_t(n)) {
    return failed("cannot write " + out_->name());
  }
  return true;
}

bool SoundFileWriter::close() {
  if (!file_) return error_.empty();
  const int status = sf_close(file_);
  file_ = nullptr;
  if (status != 0 || !out_->error().empty()) return failed("cannot finish " + out_->name());
  return error_.empty();
}

}  // namespace soundfiles
