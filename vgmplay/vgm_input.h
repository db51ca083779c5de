// What makes a file a VGM input, whatever its name: the "Vgm " magic, or
// the gzip magic of a .vgz (the usual form of VGM files), which is
// decompressed (zlib on the host, our own inflater on the page), never to
// more than songtime::MAX_VGM_BYTES.
#ifndef VGMPLAY_VGM_INPUT_H
#define VGMPLAY_VGM_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vgmplay {

// Bytes that tell a VGM input by its start.
inline constexpr size_t VGM_MAGIC_BYTES = 4;

// True when the file starts as a VGM file or a gzip stream does.
bool is_vgm_input(const uint8_t* start, size_t n);
bool is_gzip(const uint8_t* start, size_t n);

// Why a VGM file at `path` longer than `limit` bytes is not read.
std::string too_large_message(const std::string& path, size_t limit);

// The VGM bytes of a file's bytes: `file` itself, or for a gzip stream
// (one member or several in a row) what it holds, inflated into
// `unpacked`. Null with `error` for a damaged stream or one that holds
// more than `limit` bytes.
const std::vector<uint8_t>* unpack_vgm(const std::vector<uint8_t>& file, size_t limit,
                                       std::vector<uint8_t>& unpacked, std::string& error);

}  // namespace vgmplay

#endif
