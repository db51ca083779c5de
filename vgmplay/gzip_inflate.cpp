// Our own gzip decoder, for the web build (which has no zlib): the gzip
// framing (header, CRC-32 and length trailer, members in a row) around an
// inflater of the deflate format, decoding Huffman codes by their counts
// of codes per length. It stops where zlib stops and names each fault as
// zlib does, so that a damaged .vgz gets the same message on the page as
// on the host.
#include <array>

#include "vgmplay/gzip_codec.h"

namespace vgmplay {

namespace {

constexpr int MAX_BITS = 15;        // the longest Huffman code
constexpr int LITERAL_CODES = 288;  // literal/length codes, 286 and 287 unused
constexpr int DISTANCE_CODES = 32;  // distance codes, 30 and 31 unused
constexpr int MAX_LITERAL_LENGTHS = 286;
constexpr int MAX_DISTANCES = 30;
constexpr int CODE_LENGTH_CODES = 19;

// Header flags.
enum : uint8_t { FHCRC = 0x02, FEXTRA = 0x04, FNAME = 0x08, FCOMMENT = 0x10, FRESERVED = 0xE0 };

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DISTANCE_BASE[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives its code length code lengths.
constexpr uint8_t CODE_LENGTH_ORDER[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

uint32_t crc32(uint32_t crc, const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = crc_table();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// A canonical Huffman code: how many codes have each length, and the
// symbols in code order.
struct Huffman {
  uint16_t count[MAX_BITS + 1];
  uint16_t symbol[LITERAL_CODES];
  int max_len;  // the longest code; 0 for none
};

// Builds the code of `lengths`; the codes left unused by a set that is
// not complete (0 when complete, below 0 when over-subscribed).
int build(Huffman& h, const uint8_t* lengths, int n) {
  for (uint16_t& c : h.count) c = 0;
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  h.max_len = 0;
  for (int len = 1; len <= MAX_BITS; ++len) {
    if (h.count[len]) h.max_len = len;
  }
  // No codes at all: taken, and every code read is invalid after one bit.
  if (h.max_len == 0) return 0;
  int left = 1;
  for (int len = 1; len <= MAX_BITS; ++len) {
    left = left * 2 - h.count[len];
    if (left < 0) return left;
  }
  uint16_t offset[MAX_BITS + 1];
  offset[1] = 0;
  for (int len = 1; len < MAX_BITS; ++len) offset[len + 1] = uint16_t(offset[len] + h.count[len]);
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) h.symbol[offset[lengths[s]]++] = uint16_t(s);
  }
  return left;
}

struct Fault {
  GzipEnd end;
  const char* what;
};
constexpr Fault ENDS_EARLY{GzipEnd::ends_early, ""};

struct Inflater {
  const uint8_t* in;
  size_t n;
  size_t at = 0;  // the next byte
  uint32_t bits = 0;
  int bit_count = 0;
  size_t limit;
  std::vector<uint8_t>& out;
  size_t member_start = 0;  // where the member's output begins
  const Fault* fault = nullptr;
  Fault damaged{GzipEnd::damaged, ""};
  Fault too_large{GzipEnd::too_large, ""};

  bool fail(const char* what) {
    damaged.what = what;
    fault = &damaged;
    return false;
  }
  bool early() {
    fault = &ENDS_EARLY;
    return false;
  }

  bool need(int count) {
    while (bit_count < count) {
      if (at == n) return early();
      bits |= uint32_t(in[at++]) << bit_count;
      bit_count += 8;
    }
    return true;
  }
  bool take(int count, uint32_t& value) {
    if (!need(count)) return false;
    value = bits & ((uint32_t{1} << count) - 1);
    bits >>= count;
    bit_count -= count;
    return true;
  }
  bool byte(uint8_t& value) {
    if (at == n) return early();
    value = in[at++];
    return true;
  }
  // A little-endian 32-bit word of the trailer.
  bool word(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t x;
      if (!byte(x)) return false;
      value |= uint32_t(x) << (8 * i);
    }
    return true;
  }

  bool emit(uint8_t b) {
    out.push_back(b);
    if (out.size() <= limit) return true;
    fault = &too_large;
    return false;
  }

  // One symbol of `h`, read a bit at a time; `invalid` is zlib's word for
  // a code that the set leaves unused, known as one when no longer code
  // exists (after one bit for an empty set).
  bool decode(const Huffman& h, int& symbol, const char* invalid) {
    int code = 0, first = 0, index = 0;
    const int last = h.max_len > 0 ? h.max_len : 1;
    for (int len = 1; len <= last; ++len) {
      uint32_t bit;
      if (!take(1, bit)) return false;
      code |= int(bit);
      const int count = h.count[len];
      if (code - count < first) {
        symbol = h.symbol[index + (code - first)];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return fail(invalid);
  }

  bool stored() {
    bits = 0;
    bit_count = 0;
    uint8_t b[4];
    for (uint8_t& x : b) {
      if (!byte(x)) return false;
    }
    const unsigned len = b[0] | b[1] << 8;
    const unsigned nlen = b[2] | b[3] << 8;
    if (len != (~nlen & 0xFFFF)) return fail("invalid stored block lengths");
    for (unsigned i = 0; i < len; ++i) {
      uint8_t x;
      if (!byte(x) || !emit(x)) return false;
    }
    return true;
  }

  bool codes(const Huffman& literals, const Huffman& distances) {
    for (;;) {
      int symbol;
      if (!decode(literals, symbol, "invalid literal/length code")) return false;
      if (symbol < 256) {
        if (!emit(uint8_t(symbol))) return false;
        continue;
      }
      if (symbol == 256) return true;
      symbol -= 257;
      if (symbol >= 29) return fail("invalid literal/length code");
      uint32_t extra;
      if (!take(LENGTH_EXTRA[symbol], extra)) return false;
      const size_t length = LENGTH_BASE[symbol] + extra;
      if (!decode(distances, symbol, "invalid distance code")) return false;
      if (symbol >= MAX_DISTANCES) return fail("invalid distance code");
      if (!take(DISTANCE_EXTRA[symbol], extra)) return false;
      const size_t distance = DISTANCE_BASE[symbol] + extra;
      if (distance > out.size() - member_start) return fail("invalid distance too far back");
      for (size_t i = 0; i < length; ++i) {
        if (!emit(out[out.size() - distance])) return false;
      }
    }
  }

  bool fixed() {
    static Huffman literals, distances;
    static bool built = false;
    if (!built) {
      uint8_t lengths[LITERAL_CODES];
      for (int s = 0; s < LITERAL_CODES; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      build(literals, lengths, LITERAL_CODES);
      for (int s = 0; s < DISTANCE_CODES; ++s) lengths[s] = 5;
      build(distances, lengths, DISTANCE_CODES);
      built = true;
    }
    return codes(literals, distances);
  }

  bool dynamic() {
    uint32_t hlit, hdist, hclen;
    if (!take(5, hlit) || !take(5, hdist) || !take(4, hclen)) return false;
    const int nlen = int(hlit) + 257, ndist = int(hdist) + 1, ncode = int(hclen) + 4;
    if (nlen > MAX_LITERAL_LENGTHS || ndist > MAX_DISTANCES)
      return fail("too many length or distance symbols");
    uint8_t lengths[MAX_LITERAL_LENGTHS + MAX_DISTANCES] = {};
    for (int i = 0; i < ncode; ++i) {
      uint32_t len;
      if (!take(3, len)) return false;
      lengths[CODE_LENGTH_ORDER[i]] = uint8_t(len);
    }
    Huffman code_lengths;
    if (build(code_lengths, lengths, CODE_LENGTH_CODES) != 0)
      return fail("invalid code lengths set");
    for (int i = 0; i < nlen + ndist;) {
      int symbol = 0;
      // zlib reads a code length code of no codes as length 0, one bit each.
      if (code_lengths.max_len == 0) {
        uint32_t bit;
        if (!take(1, bit)) return false;
      } else if (!decode(code_lengths, symbol, "invalid code lengths set")) {
        return false;
      }
      if (symbol < 16) {
        lengths[i++] = uint8_t(symbol);
        continue;
      }
      uint8_t repeated = 0;
      uint32_t times;
      if (symbol == 16) {
        if (!take(2, times)) return false;
        if (i == 0) return fail("invalid bit length repeat");
        repeated = lengths[i - 1];
        times += 3;
      } else if (symbol == 17) {
        if (!take(3, times)) return false;
        times += 3;
      } else {
        if (!take(7, times)) return false;
        times += 11;
      }
      if (i + int(times) > nlen + ndist) return fail("invalid bit length repeat");
      while (times--) lengths[i++] = repeated;
    }
    if (lengths[256] == 0) return fail("invalid code -- missing end-of-block");
    // A set that is not complete is taken only when it is one code of one
    // bit, as zlib takes it.
    Huffman literals, distances;
    const int literal_left = build(literals, lengths, nlen);
    if (literal_left < 0 || (literal_left > 0 && literals.max_len != 1))
      return fail("invalid literal/lengths set");
    const int distance_left = build(distances, lengths + nlen, ndist);
    if (distance_left < 0 || (distance_left > 0 && distances.max_len != 1))
      return fail("invalid distances set");
    return codes(literals, distances);
  }

  bool deflate_data() {
    for (;;) {
      uint32_t last, type;
      if (!take(1, last) || !take(2, type)) return false;
      bool ok = false;
      switch (type) {
        case 0: ok = stored(); break;
        case 1: ok = fixed(); break;
        case 2: ok = dynamic(); break;
        default: return fail("invalid block type");
      }
      if (!ok) return false;
      if (last) return true;
    }
  }

  bool skip_text() {
    for (;;) {
      uint8_t x;
      if (!byte(x)) return false;
      if (x == 0) return true;
    }
  }

  bool header() {
    const size_t start = at;
    uint8_t h[10];
    for (int i = 0; i < 4; ++i) {
      if (!byte(h[i])) return false;
    }
    if (h[2] != 8) return fail("unknown compression method");
    const uint8_t flags = h[3];
    if (flags & FRESERVED) return fail("unknown header flags set");
    for (int i = 4; i < 10; ++i) {
      if (!byte(h[i])) return false;
    }
    if (flags & FEXTRA) {
      uint8_t a, b;
      if (!byte(a) || !byte(b)) return false;
      for (unsigned i = 0, len = a | b << 8; i < len; ++i) {
        if (!byte(a)) return false;
      }
    }
    if ((flags & FNAME) && !skip_text()) return false;
    if ((flags & FCOMMENT) && !skip_text()) return false;
    if (flags & FHCRC) {
      const uint32_t crc = crc32(0, in + start, at - start) & 0xFFFF;
      uint8_t a, b;
      if (!byte(a) || !byte(b)) return false;
      if (crc != unsigned(a | b << 8)) return fail("header crc mismatch");
    }
    return true;
  }

  bool trailer() {
    bits = 0;
    bit_count = 0;
    const size_t made = out.size() - member_start;
    uint32_t crc, size;
    if (!word(crc)) return false;
    if (crc != crc32(0, out.data() + member_start, made)) return fail("incorrect data check");
    if (!word(size)) return false;
    if (size != uint32_t(made)) return fail("incorrect length check");
    return true;
  }
};

}  // namespace

GzipEnd gzip_inflate(const uint8_t* in, size_t n, size_t limit, std::vector<uint8_t>& out,
                     std::string& fault) {
  out.clear();
  Inflater z{in, n, 0, 0, 0, limit, out};
  for (;;) {
    z.member_start = out.size();
    if (!z.header() || !z.deflate_data() || !z.trailer()) break;
    if (n - z.at < 2 || in[z.at] != 0x1F || in[z.at + 1] != 0x8B) return GzipEnd::done;
  }
  fault = z.fault->what;
  return z.fault->end;
}

}  // namespace vgmplay
