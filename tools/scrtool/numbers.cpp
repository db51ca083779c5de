// Strict decimal numbers for scrtool's options.
#include "tools/scrtool/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace scrtool {

namespace {

// Compares characters directly, so the locale has no say and a negative char is harmless.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at `from`.
size_t digits_at(const std::string& text, size_t from) {
  size_t n = 0;
  while (from + n < text.size() && is_digit(text[from + n])) ++n;
  return n;
}

}  // namespace

std::optional<long long> parse_integer(const std::string& text, long long low, long long high) {
  // When low is not negative, a '-' is left in place, where the digit count below is 0 and the
  // text is refused.
  const size_t sign = !text.empty() && text[0] == '-' && low < 0 ? 1 : 0;
  const size_t digits = digits_at(text, sign);
  if (digits == 0 || sign + digits != text.size()) return std::nullopt;
  long long value = 0;
  const char* end = text.data() + text.size();
  // Digits too many for long long give an error here instead of wrapping round.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> parse_seconds(const std::string& text, double high) {
  const size_t whole = digits_at(text, 0);
  size_t used = whole;
  if (whole > 0 && used < text.size() && text[used] == '.') {
    const size_t fraction = digits_at(text, used + 1);
    // "5." is refused here, and ".5" below for its lack of whole digits.
    if (fraction == 0) return std::nullopt;
    used += 1 + fraction;
  }
  if (whole == 0 || used != text.size() || whole > 12) return std::nullopt;
  // The form is already checked, so strtod cannot meet the blanks, exponents or hexadecimal it
  // would otherwise accept.
  const double value = std::strtod(text.c_str(), nullptr);
  if (!(value > 0) || value > high) return std::nullopt;
  return value;
}

// high must be at most 31, the last bit of the mask. "1,3-5" sets 0x02, then 0x38, and gives 0x3a;
// voices named twice do no harm.
std::optional<uint32_t> parse_voice_list(const std::string& text, unsigned high) {
  uint32_t mask = 0;
  size_t at = 0;
  for (;;) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const size_t dash = item.find('-');
    const auto first = parse_integer(item.substr(0, dash), 0, high);
    const auto last =
        dash == std::string::npos ? first : parse_integer(item.substr(dash + 1), 0, high);
    // An empty item fails as a number, which refuses "", "1,,2" and "1,"; "5-3" fails for its
    // order.
    if (!first || !last || *last < *first) return std::nullopt;
    for (long long v = *first; v <= *last; ++v) mask |= 1u << v;
    if (comma == text.size()) return mask;
    at = comma + 1;
  }
}

std::string voice_list_text(uint32_t mask) {
  std::string text;
  for (unsigned v = 0; v < 32; ++v) {
    if (!((mask >> v) & 1)) continue;
    // The run stops at bit 31, since a shift by 32 is undefined.
    unsigned last = v;
    while (last + 1 < 32 && ((mask >> (last + 1)) & 1)) ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(v);
    // Two neighbours stay apart: 0x03 gives "0,1", while 0x47 gives "0-2,6".
    if (last >= v + 2) {
      text += '-' + std::to_string(last);
    } else if (last == v + 1) {
      text += ',' + std::to_string(last);
    }
    // Resumes after the run once the loop adds one.
    v = last;
  }
  return text.empty() ? "none" : text;
}

}  // namespace scrtool
