// UTF-8 as people's text may hold it: file names and tags can carry any
// bytes, so every byte that does not start a valid sequence (overlong
// forms, surrogates and code points past U+10FFFF included) stands for
// U+FFFD, the replacement character.
#ifndef HOSTIO_UTF8_H
#define HOSTIO_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostio {

// The code point at `text[at]`, with the bytes it takes in *length (1 for
// a byte that starts no valid sequence, which gives U+FFFD).
uint32_t utf8_decode(const std::string& text, size_t at, size_t* length);
// `text` with every invalid byte replaced by U+FFFD.
std::string valid_utf8(const std::string& text);
// Appends code point `c` to `out` as UTF-8.
void utf8_append(std::string& out, uint32_t c);

}  // namespace hostio

#endif
