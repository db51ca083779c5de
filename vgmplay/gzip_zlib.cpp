// The host's gzip decoder: zlib, a member at a time.
#include <zlib.h>

#include <algorithm>

#include "vgmplay/gzip_codec.h"

namespace vgmplay {

namespace {

// zlib's window size with gzip framing only: 15 bits, plus 16.
constexpr int GZIP_WINDOW = 15 + 16;
// Output is taken from zlib this much at a time.
constexpr size_t CHUNK = 1 << 16;
// The least gzip stream: a 10-byte header and an 8-byte trailer.
constexpr size_t GZIP_LEAST = 18;

bool starts_member(const uint8_t* at, size_t n) { return n >= 2 && at[0] == 0x1F && at[1] == 0x8B; }

}  // namespace

GzipEnd gzip_inflate(const uint8_t* in, size_t n, size_t limit, std::vector<uint8_t>& out,
                     std::string& fault) {
  z_stream z{};
  if (inflateInit2(&z, GZIP_WINDOW) != Z_OK) {
    fault = "cannot start decompressing";
    return GzipEnd::damaged;
  }
  out.clear();
  // The last member's trailer gives its size (modulo 2^32): room for it at
  // once keeps the output from being copied as it grows.
  if (n >= GZIP_LEAST) {
    const uint8_t* size = in + n - 4;
    const size_t expected = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                            uint32_t(size[3]) << 24;
    out.reserve(std::min(expected, limit) + CHUNK);
  }
  size_t in_at = 0;
  GzipEnd end = GzipEnd::done;
  for (;;) {
    z.next_in = const_cast<uint8_t*>(in + in_at);
    z.avail_in = uInt(std::min<size_t>(n - in_at, 1u << 30));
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
      end = GzipEnd::too_large;
      break;
    }
    if (r == Z_STREAM_END) {
      if (!starts_member(in + in_at, n - in_at)) break;
      inflateReset(&z);
      continue;
    }
    if (r == Z_BUF_ERROR && in_at == n && room > 0) {
      end = GzipEnd::ends_early;
      break;
    }
    if (r != Z_OK && r != Z_BUF_ERROR) {
      end = GzipEnd::damaged;
      fault = z.msg ? z.msg : "";
      break;
    }
  }
  inflateEnd(&z);
  return end;
}

}  // namespace vgmplay
