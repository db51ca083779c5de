// The web build's own gzip decoder against zlib, the host's: over streams
// that zlib makes (every kind of deflate block, header fields, members in
// a row), each cut short at every length, with bytes flipped and
// trailers damaged, and against the bound, both give the same end, the
// same fault and the same bytes. The own decoder is built here under
// another name (own_gzip_inflate) beside zlib's.
#include "vgmplay/gzip_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace vgmplay {
GzipEnd own_gzip_inflate(const uint8_t* in, size_t n, size_t limit, std::vector<uint8_t>& out,
                         std::string& fault);
}  // namespace vgmplay

namespace {

using Bytes = std::vector<uint8_t>;

// The bound a .vgz is read against.
constexpr size_t BOUND = size_t{64} << 20;

struct GzipOptions {
  int level = Z_DEFAULT_COMPRESSION;
  int strategy = Z_DEFAULT_STRATEGY;
  bool header_fields = false;  // name, comment, extra field and header CRC
};

Bytes gzipped(const Bytes& data, const GzipOptions& o) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, o.level, Z_DEFLATED, 15 + 16, 8, o.strategy), Z_OK);
  gz_header h{};
  char name[] = "song.vgm", comment[] = "a comment";
  Bytef extra[] = {'A', 'B', 2, 0, 'x', 'y'};
  if (o.header_fields) {
    h.name = reinterpret_cast<Bytef*>(name);
    h.comment = reinterpret_cast<Bytef*>(comment);
    h.extra = extra;
    h.extra_len = sizeof extra;
    h.hcrc = 1;
    deflateSetHeader(&z, &h);
  }
  Bytes out(deflateBound(&z, uLong(data.size())) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Register writes as a VGM stream holds them, with repeats and noise, so
// that every kind of code occurs.
Bytes payload(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b;
  while (b.size() < n) {
    const uint8_t reg = uint8_t(0x20 + random() % 0xD6);
    for (int k = int(random() % 8); k >= 0 && b.size() < n; --k) {
      b.insert(b.end(), {0x5A, reg, uint8_t(random() % 4 == 0 ? random() : 0x3F), 0x61, 0x10});
    }
    if (random() % 5 == 0) b.push_back(uint8_t(random()));
  }
  b.resize(n);
  return b;
}

struct Decoded {
  vgmplay::GzipEnd end;
  std::string fault;
  Bytes out;
};

void expect_same(const Bytes& gz, size_t limit, const std::string& what) {
  Decoded zlib{}, own{};
  zlib.end = vgmplay::gzip_inflate(gz.data(), gz.size(), limit, zlib.out, zlib.fault);
  own.end = vgmplay::own_gzip_inflate(gz.data(), gz.size(), limit, own.out, own.fault);
  ASSERT_EQ(int(own.end), int(zlib.end)) << what;
  ASSERT_EQ(own.fault, zlib.fault) << what;
  if (zlib.end == vgmplay::GzipEnd::done || zlib.end == vgmplay::GzipEnd::too_large) {
    ASSERT_EQ(own.out, zlib.out) << what;
  }
}

struct StreamCase {
  const char* name;
  GzipOptions options;
  size_t size;
};

const StreamCase stream_cases[] = {
    {"DynamicBlocks", {}, 3000},
    {"FixedBlocks", {.strategy = Z_FIXED}, 1500},
    {"StoredBlocks", {.level = 0}, 700},
    {"LiteralsOnly", {.strategy = Z_HUFFMAN_ONLY}, 1200},
    {"RunsOnly", {.level = 1, .strategy = Z_RLE}, 1500},
    {"HeaderFields", {.header_fields = true}, 400},
    {"EmptyMember", {}, 0},
};

class GzipCodec : public testing::TestWithParam<StreamCase> {};

TEST_P(GzipCodec, DecodesAsZlibWholeCutShortAndDamaged) {
  const StreamCase& c = GetParam();
  const Bytes data = payload(c.size, 7);
  const Bytes gz = gzipped(data, c.options);
  expect_same(gz, BOUND, "whole");
  Bytes two = gz;
  two.insert(two.end(), gz.begin(), gz.end());
  expect_same(two, BOUND, "two members");
  Bytes trailing = gz;
  trailing.insert(trailing.end(), {0, 1, 2});
  expect_same(trailing, BOUND, "bytes after the member");
  for (size_t cut = 2; cut < gz.size(); ++cut)
    expect_same(Bytes(gz.begin(), gz.begin() + long(cut)), BOUND, "cut at " + std::to_string(cut));
  std::mt19937 random(11);
  for (size_t at = 2; at < gz.size(); ++at) {
    for (int k = 0; k < 3; ++k) {
      Bytes damaged = gz;
      damaged[at] = uint8_t(damaged[at] ^ (1u << (random() % 8)));
      expect_same(damaged, BOUND, "bit flipped at " + std::to_string(at));
    }
  }
  for (size_t limit : {size_t(0), data.size() / 2, data.size(), data.size() + 1})
    expect_same(two, limit, "bound " + std::to_string(limit));
}

INSTANTIATE_TEST_SUITE_P(Streams, GzipCodec, testing::ValuesIn(stream_cases),
                         test_support::CaseName());

TEST(GzipCodec, RandomStreamsAfterTheMagicEndAsZlibEnds) {
  std::mt19937 random(5);
  for (int i = 0; i < 4000; ++i) {
    Bytes b{0x1F, 0x8B, 8, uint8_t(random() % 2 ? 0 : random() % 32)};
    for (size_t k = 0, n = 6 + random() % 60; k < n; ++k) b.push_back(uint8_t(random()));
    expect_same(b, 1 << 16, "random stream " + std::to_string(i));
  }
}

}  // namespace
