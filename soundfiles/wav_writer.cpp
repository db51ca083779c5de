// The WAV layout of wav_writer.h, field by field.
#include "soundfiles/wav_writer.h"

namespace soundfiles {

namespace {

// Room kept for the header and tags below RIFF's 32-bit limit.
constexpr uint64_t RIFF_HEADER_ROOM = 1 << 16;
constexpr uint64_t RIFF_MOST = 0xFFFFFFFFull;
constexpr uint32_t UNKNOWN_SIZE = 0xFFFFFFFFu;  // RF64: the size is in ds64

// clang-format off
constexpr uint16_t FORMAT_PCM = 1;
// Says that the real format stands in the subformat at the end of the longer fmt chunk.
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint16_t CHANNELS = 1;
constexpr uint16_t BITS = 16;
constexpr uint16_t FRAME_BYTES = 2;
constexpr uint32_t FMT_SIZE = 16;
// The 16 bytes of the plain chunk, the 2-byte extension size and the 22 bytes it counts.
constexpr uint32_t FMT_EXTENSIBLE_SIZE = 40;
constexpr uint16_t EXTENSION_SIZE = 22;
constexpr uint32_t SPEAKER_FRONT_CENTER = 4;
// Three 8-byte counts and the 4-byte table length.
constexpr uint32_t DS64_SIZE = 28;
// KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00AA00389B71, as stored.
constexpr uint8_t PCM_SUBFORMAT[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// clang-format on

void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void put_le(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The title as the tag holds it: up to its first zero byte.
std::string tag_text(const std::string& title) { return std::string(title.c_str()); }

// The title field: the text, a zero byte, padded to an even length.
uint32_t title_field_size(const std::string& text) { return uint32_t(text.size() + 2) & ~1u; }

// This must match what wav_header() lays out, since the RIFF size and the limit checks rest on it.
// A plain header is 44 bytes and an RF64 one 104. The title "Song" has a 6-byte field and adds 26,
// making 70 for a plain header.
uint64_t header_size(const std::string& text, bool rf64) {
  const uint64_t list = text.empty() ? 0 : 8 + 4 + 8 + title_field_size(text);
  return 12 + (rf64 ? 8 + DS64_SIZE + 8 + FMT_EXTENSIBLE_SIZE : 8 + FMT_SIZE) + list + 8;
}

}  // namespace

// The first count to need RF64 is 2,147,450,880 frames, whose 4,294,901,760 bytes pass the limit
// less the room by one.
bool needs_rf64(uint64_t frames) { return frames * FRAME_BYTES > RIFF_MOST - RIFF_HEADER_ROOM; }

std::vector<uint8_t> wav_header(int rate, uint64_t frames, const std::string& title, bool rf64) {
  const std::string text = tag_text(title);
  const uint64_t data = frames * FRAME_BYTES;
  // The RIFF size leaves out the 8 bytes of its own tag and size field.
  const uint64_t riff = header_size(text, rf64) - 8 + data;
  std::vector<uint8_t> out;
  put_tag(out, rf64 ? "RF64" : "RIFF");
  put_le(out, rf64 ? UNKNOWN_SIZE : riff, 4);
  put_tag(out, "WAVE");
  if (rf64) {
    put_tag(out, "ds64");
    put_le(out, DS64_SIZE, 4);
    put_le(out, riff, 8);
    put_le(out, data, 8);
    put_le(out, frames, 8);
    put_le(out, 0, 4);  // no table of other chunks' sizes
  }
  put_tag(out, "fmt ");
  put_le(out, rf64 ? FMT_EXTENSIBLE_SIZE : FMT_SIZE, 4);
  put_le(out, rf64 ? FORMAT_EXTENSIBLE : FORMAT_PCM, 2);
  put_le(out, CHANNELS, 2);
  put_le(out, uint32_t(rate), 4);
  // Bytes per second: 88,200 at 44,100 Hz.
  put_le(out, uint32_t(rate) * FRAME_BYTES, 4);
  put_le(out, FRAME_BYTES, 2);
  put_le(out, BITS, 2);
  if (rf64) {
    put_le(out, EXTENSION_SIZE, 2);
    put_le(out, BITS, 2);
    put_le(out, SPEAKER_FRONT_CENTER, 4);
    out.insert(out.end(), PCM_SUBFORMAT, PCM_SUBFORMAT + sizeof PCM_SUBFORMAT);
  }
  if (!text.empty()) {
    const uint32_t field = title_field_size(text);
    put_tag(out, "LIST");
    // Counts what follows in the list: "INFO", the INAM tag with its size, and the padded text.
    put_le(out, 4 + 8 + field, 4);
    put_tag(out, "INFO");
    put_tag(out, "INAM");
    put_le(out, field, 4);
    out.insert(out.end(), text.begin(), text.end());
    // Adds the zero byte and any padding: "Song" grows by two bytes to 6, a five-letter title by
    // one to 6.
    out.resize(out.size() + field - text.size(), 0);
  }
  put_tag(out, "data");
  put_le(out, rf64 ? UNKNOWN_SIZE : data, 4);
  return out;
}

bool WavWriter::failed() {
  error_ = out_->error();
  return false;
}

bool WavWriter::open(OutputFile& out, int rate, uint64_t frames, const std::string& title) {
  out_ = &out;
  rate_ = rate;
  // Cut once here, so the size checks and both headers work from the same text.
  title_ = tag_text(title);
  // A title of more than the room kept could still push RIFF's sizes over.
  rf64_ = needs_rf64(frames) || header_size(title_, false) + frames * FRAME_BYTES > RIFF_MOST;
  frames_ = 0;
  error_.clear();
  // The header holds zero frames until close() knows the count. rf64_ is settled now because it
  // changes the header's length, and the samples start right behind it.
  const std::vector<uint8_t> header = wav_header(rate_, 0, title_, rf64_);
  return out_->write(header.data(), header.size()) || failed();
}

bool WavWriter::write(const int16_t* samples, size_t n) {
  if (!out_ || !error_.empty()) return false;
  // The layout can no longer change, so a plain file given more frames than open() was told of
  // stops at the limit, before any of this block is written.
  if (!rf64_ && header_size(title_, false) + (frames_ + n) * FRAME_BYTES > RIFF_MOST) {
    error_ = "cannot write " + out_->name() + ": more sound than a RIFF file holds";
    return false;
  }
  bytes_.resize(n * FRAME_BYTES);
  for (size_t i = 0; i < n; ++i) {
    // The low byte goes first whatever the host's byte order; through uint16_t, -2 becomes FE FF.
    bytes_[2 * i] = uint8_t(uint16_t(samples[i]));
    bytes_[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
  }
  if (!out_->write(bytes_.data(), bytes_.size())) return failed();
  frames_ += n;
  return true;
}

bool WavWriter::close() {
  if (!out_) return error_.empty();
  OutputFile* out = out_;
  // Forgetting the file makes a second close harmless and any later write() fail.
  out_ = nullptr;
  if (!error_.empty()) return false;
  // The title and layout are those of open(), so this header has the first one's length and covers
  // it without touching the samples.
  const std::vector<uint8_t> header = wav_header(rate_, frames_, title_, rf64_);
  if (!out->write_at(0, header.data(), header.size())) {
    error_ = out->error();
    return false;
  }
  return true;
}

}  // namespace soundfiles
