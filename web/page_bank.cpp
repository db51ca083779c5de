// The parts of an instrument bank that the converter reads, which is all
// the page reads of a bank file: its header, its name list, and the span
// of data records the names point at, wherever in the file they lie (a
// bank's offsets are 32-bit). The page asks which range to read next,
// reads it from the file and hands it over, until nothing is left; the
// converter then reads the bank through these pieces, as rolconv reads
// the file by position.
#include "web/page_bank.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "converter/bank_format.h"
#include "web/module_files.h"

namespace web {

namespace {

struct Piece {
  uint64_t at;
  std::vector<uint8_t> bytes;
};

std::vector<Piece> pieces;
uint64_t bank_size = 0;

uint32_t word(uint64_t at, unsigned bytes) {
  uint8_t b[4] = {};
  if (read_bank(at, b, bytes) != bytes) return 0;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

struct Range {
  uint64_t at = 0, length = 0;
};

// What is read after `pieces.size()` pieces, within the file.
Range next_range() {
  Range r;
  if (pieces.empty()) {
    r = {0, BANK_HEADER + BANK_HEADER_SIZE};
  } else if (pieces.size() == 1) {
    const auto names = int16_t(word(BANK_HEADER, 2));
    r = {word(BANK_HEADER + 4, 4), names > 0 ? uint64_t(names) * BANK_NAME_RECORD_SIZE : 0};
  } else if (pieces.size() == 2) {
    const Piece& names = pieces[1];
    uint32_t low = UINT32_MAX, high = 0;
    for (size_t i = 0; i + BANK_NAME_RECORD_SIZE <= names.bytes.size();
         i += BANK_NAME_RECORD_SIZE) {
      const uint32_t index = names.bytes[i] | names.bytes[i + 1] << 8;
      low = std::min(low, index);
      high = std::max(high, index);
    }
    if (low <= high) {
      r = {word(BANK_HEADER + 8, 4) + uint64_t{low} * BANK_DATA_RECORD_SIZE,
           uint64_t{high - low + 1} * BANK_DATA_RECORD_SIZE};
    }
  }
  if (r.at >= bank_size) return Range{};
  r.length = std::min(r.length, bank_size - r.at);
  return r;
}

}  // namespace

uint32_t read_bank(uint64_t position, uint8_t* into, uint32_t count) {
  uint32_t n = 0;
  for (; n < count; ++n) {
    const uint64_t at = position + n;
    const auto piece = std::find_if(pieces.begin(), pieces.end(), [at](const Piece& p) {
      return at >= p.at && at - p.at < p.bytes.size();
    });
    if (piece == pieces.end()) break;
    into[n] = piece->bytes[size_t(at - piece->at)];
  }
  return n;
}

}  // namespace web

extern "C" {

// Starts a bank file of `size` bytes, of which nothing is read yet.
EMSCRIPTEN_KEEPALIVE void page_bank_start(double size) {
  web::pieces.clear();
  web::bank_size = uint64_t(size);
}

// The next range of the file to read (its offset and length; length 0:
// all that the converter reads has been read).
EMSCRIPTEN_KEEPALIVE double page_bank_next_at() { return double(web::next_range().at); }
EMSCRIPTEN_KEEPALIVE double page_bank_next_length() { return double(web::next_range().length); }

// The next range, read into the file at `path`.
EMSCRIPTEN_KEEPALIVE void page_bank_add(const char* path) {
  web::pieces.push_back(web::Piece{web::next_range().at,
                                   web::read_module_file(path).value_or(std::vector<uint8_t>{})});
}

}  // extern "C"
