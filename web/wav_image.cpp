// The WAV header, field by field as laid out in wav_image.h.
#include "web/wav_image.h"

namespace web {

namespace {

// Copies exactly four characters, without the terminator, so a tag must not be shorter.
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Low byte first whatever the host's byte order: 0x1234 in two bytes goes out as 34 12.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> wav_header(uint32_t rate, uint32_t frames, const std::string& title) {
  // Adds one for the zero byte and one to round up to even: 3 letters take 4 bytes, 4 take 6.
  const uint32_t title_field = uint32_t(title.size() + 2) & ~1u;
  const uint32_t list_size = 4 + 8 + title_field;
  const uint32_t data_size = frames * 2;
  std::vector<uint8_t> out;
  put_tag(out, "RIFF");
  // Each bracket is a chunk's 8-byte tag and length plus its body; the leading 4 is "WAVE".
  put_le(out, 4 + (8 + 16) + (8 + list_size) + (8 + data_size), 4);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_le(out, 16, 4);
  put_le(out, 1, 2);
  put_le(out, 1, 2);
  put_le(out, rate, 4);
  put_le(out, rate * 2, 4);
  put_le(out, 2, 2);
  put_le(out, 16, 2);
  put_tag(out, "LIST");
  put_le(out, list_size, 4);
  put_tag(out, "INFO");
  put_tag(out, "INAM");
  put_le(out, title_field, 4);
  out.insert(out.end(), title.begin(), title.end());
  out.resize(out.size() + title_field - title.size(), 0);
  put_tag(out, "data");
  put_le(out, data_size, 4);
  return out;
}

}  // namespace web
