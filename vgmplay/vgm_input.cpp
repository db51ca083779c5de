// Telling VGM input by its magic, and inflating .vgz files through the
// build's gzip decoder (gzip_codec.h) with the same bound and messages on
// every build.
#include "vgmplay/vgm_input.h"

#include "hostio/byte_size.h"
#include "vgmplay/gzip_codec.h"

namespace vgmplay {

namespace {

// Input is told by its first bytes alone: plain bytes are handed back where they lie, gzip bytes
// are inflated into the caller's buffer. unpack_vgm tests only for gzip, so bytes with neither
// magic also come back unchanged. No state is kept between calls.
constexpr uint8_t GZIP_MAGIC[] = {0x1F, 0x8B};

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
  // The result points at the caller's `bytes` or `out`, so it lasts only as long as they do; plain
  // input is not held to `limit` here.
  if (!is_gzip(bytes.data(), bytes.size())) return &bytes;
  std::string fault;
  switch (gzip_inflate(bytes.data(), bytes.size(), limit, out, fault)) {
    case GzipEnd::done: return &out;
    case GzipEnd::too_large:
      error = "it decompresses to more than " + std::to_string(limit) + " bytes";
      break;
    case GzipEnd::ends_early: error = "the gzip data ends early"; break;
    case GzipEnd::damaged:
      error = "damaged gzip data" + (fault.empty() ? std::string() : ": " + fault);
      break;
  }
  // A failed inflation can leave part of its output behind.
  out.clear();
  return nullptr;
}

}  // namespace vgmplay
