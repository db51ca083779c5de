// The seam to the gzip decoder that inflates a .vgz, one source per build:
// zlib on the host (gzip_zlib.cpp), our own inflater in the web build,
// which has no zlib (gzip_inflate.cpp). Both take the same stream the same
// way: one member or several in a row, anything after the last member that
// does not start another ignored, as gzip itself does; and both stop at
// the same faults, so the reader's messages (vgm_input.cpp) are the same
// on the host and on the page.
#ifndef VGMPLAY_GZIP_CODEC_H
#define VGMPLAY_GZIP_CODEC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vgmplay {

enum class GzipEnd {
  done,        // every member inflated, trailers checked
  too_large,   // it inflates to more than the limit (`out` holds limit + 1 bytes)
  ends_early,  // the data ends inside a member
  damaged,     // a fault in the data; `fault` says which, in zlib's words
};

// Inflates the gzip data `in` (n bytes, starting with the gzip magic) into
// `out`, never to more than `limit` + 1 bytes.
GzipEnd gzip_inflate(const uint8_t* in, size_t n, size_t limit, std::vector<uint8_t>& out,
                     std::string& fault);

}  // namespace vgmplay

#endif
