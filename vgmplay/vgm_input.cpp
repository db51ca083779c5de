// Telling VGM input by its magic, and inflating .vgz files with zlib.
#include "vgmplay/vgm_input.h"

#include <algorithm>

// The web page inflates a .vgz with the browser's own gzip (it has no
// zlib): only inflated bytes reach the reader there.
#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include "hostio/byte_size.h"

namespace vgmplay {

namespace {

constexpr uint8_t GZIP_MAGIC[] = {0x1F, 0x8B};
#ifndef __EMSCRIPTEN__
// zlib's window size with gzip framing only: 15 bits, plus 16.
constexpr int GZIP_WINDOW = 15 + 16;
// Output is taken from zlib this much at a time.
constexpr size_t CHUNK = 1 << 16;
// The least gzip stream: a 10-byte header and an 8-byte trailer.
constexpr size_t GZIP_LEAST = 18;
#endif

}  // namespace

bool is_gzip(const uint8_t* start, size_t n) {
  return n >= 2 && start[0] == GZIP_MAGIC[0] && start[1] == GZIP_MAGIC[1];
}

bool is_vgm_input(const uint8_t* start, size_t n) {
  return is_gzip(start, n) || (n >= VGM_MAGIC_BYTES && start[0] == 'V' && start[1] == 'g' &&
                               start[2] == 'm' && start[3] == ' ');
}

std::string too_large_message(const std::string& path, size_t limit) {
  return path + " is larger than " + hostio::byte_size_text(limit) +
         ", the most a VGM file may hold";
}

const std::vector<uint8_t>* unpack_vgm(const std::vector<uint8_t>& bytes, size_t limit,
                                       std::vector<uint8_t>& out, std::string& error) {
  if (!is_gzip(bytes.data(), bytes.size())) return &bytes;
#ifdef __EMSCRIPTEN__
  (void)limit;
  (void)out;
  error = "gzip data that the page could not inflate";
  return nullptr;
#else
  z_stream z{};
  if (inflateInit2(&z, GZIP_WINDOW) != Z_OK) {
    error = "cannot start decompressing";
    return nullptr;
  }
  out.clear();
  // The last member's trailer gives its size (modulo 2^32): room for it at
  // once keeps the output from being copied as it grows.
  if (bytes.size() >= GZIP_LEAST) {
    const uint8_t* size = bytes.data() + bytes.size() - 4;
    const size_t expected = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                            uint32_t(size[3]) << 24;
    out.reserve(std::min(expected, limit) + CHUNK);
  }
  size_t in_at = 0;
  bool ok = true;
  for (;;) {
    z.next_in = const_cast<uint8_t*>(bytes.data() + in_at);
    z.avail_in = uInt(std::min<size_t>(bytes.size() - in_at, 1u << 30));
    const size_t before = out.size();
    const size_t room = std::min(CHUNK, limit + 1 - std::min(limit + 1, before));
    out.resize(before + room);
    z.next_out = out.data() + before;
    z.avail_out = uInt(room);
    const uInt avail_before = z.avail_in;
    const int r = inflate(&z, Z_NO_FLUSH);
    in_at += avail_before - z.avail_in;
    out.resize(before + (room - z.avail_out));
    if (out.size() > limit) {
      error = "it decompresses to more than " + std::to_string(limit) + " bytes";
      ok = false;
      break;
    }
    if (r == Z_STREAM_END) {
      // Another member may follow; anything else after the last is
      // ignored, as gzip itself does.
      if (!is_gzip(bytes.data() + in_at, bytes.size() - in_at)) break;
      inflateReset(&z);
      continue;
    }
    if (r == Z_BUF_ERROR && in_at == bytes.size() && room > 0) {
      error = "the gzip data ends early";
      ok = false;
      break;
    }
    if (r != Z_OK && r != Z_BUF_ERROR) {
      error = std::string("damaged gzip data") + (z.msg ? std::string(": ") + z.msg : "");
      ok = false;
      break;
    }
  }
  inflateEnd(&z);
  if (!ok) return nullptr;
  return &out;
#endif
}

}  // namespace vgmplay
