// Decoding UTF-8 with replacement, and encoding code points.
#include "hostio/utf8.h"

namespace hostio {

namespace {

// Turns bytes into code points and back. A malformed sequence costs one byte and yields U+FFFD, so
// valid_utf8 can step through arbitrary bytes, copying good sequences as they stand and encoding a
// replacement for each bad byte.
constexpr uint32_t REPLACEMENT = 0xFFFD;

}  // namespace

uint32_t utf8_decode(const std::string& text, size_t at, size_t* length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint32_t c = s[at];
  // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2. A stray continuation byte such
  // as 0x80 gives 0.
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  *length = 1;
  if (len == 0 || at + len > n) return REPLACEMENT;
  if (len == 1) return c;
  c &= 0x7Fu >> len;
  for (size_t k = 1; k < len; ++k) {
    if ((s[at + k] & 0xC0) != 0x80) return REPLACEMENT;
    c = c << 6 | (s[at + k] & 0x3Fu);
  }
  // The least code point each length may carry: shorter forms are overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below 0x80, and is refused; *length is still 1, so the caller resumes at
  // the next byte.
  if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return REPLACEMENT;
  *length = len;
  return c;
}

void utf8_append(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    const uint32_t c = utf8_decode(text, i, &len);
    // A U+FFFD really present in the text has length 3 and is copied.
    if (c == REPLACEMENT && len == 1) {
      utf8_append(out, c);
    } else {
      out.append(text, i, len);
    }
    i += len;
  }
  return out;
}

}  // namespace hostio
