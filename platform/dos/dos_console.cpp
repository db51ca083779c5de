// Text to standard output through DOS handle 1 (INT 21h function 40h), so
// that a redirection of the program's output catches it. A line feed goes
// out as carriage return and line feed, as DOS text output has it.
#include "platform/platform.h"

namespace {

void write_stdout(const char* text, uint16_t count) {
  if (count == 0) return;
  uint16_t ax = 0x4000;
  asm volatile("int $0x21"
               : "+a"(ax)
               : "b"(static_cast<uint16_t>(1)), "c"(count), "d"(text)
               : "cc", "memory");
}

}  // namespace

void platform_print(const char* text) {
  static const char line_end[] = "\r\n";
  const char* run = text;
  for (const char* p = text;; ++p) {
    if (*p == '\n' || *p == '\0') {
      write_stdout(run, static_cast<uint16_t>(p - run));
      if (*p == '\0') return;
      write_stdout(line_end, 2);
      run = p + 1;
    }
  }
}
