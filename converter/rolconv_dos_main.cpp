// ROLCONV.COM: rolconv as a DOS program, with the same command line,
// lines and exit statuses (errorlevels):
//   ROLCONV <input file> <output_file> <bank_file>
// The score is loaded whole, as on the host, into a DOS memory block of
// its own: the largest score (65,535 bytes) fills nearly a whole segment,
// more than is left of the program's one. The conversion reads it there
// through ScoreBytes.
#include "converter/convert_song.h"
#include "converter/dos_file_io.h"
#include "converter/messages.h"
#include "platform/dos/dos_services.h"
#include "platform/platform.h"

namespace {

// The run's working memory: static data, since the stack is small.
ConversionState state;

[[noreturn]] void finish(uint8_t status, const char* message) {
  platform_print(message);
  platform_exit(status);
}

// The usage text names the program as DOS gives it, in place of the
// second line's %s.
[[noreturn]] void usage() {
  platform_print(MSG_USAGE_1);
  char name[80];
  const char* shown = dos_program_name(name, sizeof name, "ROLCONV");
  char line[sizeof name + sizeof MSG_USAGE_2];
  uint16_t n = 0;
  for (const char* f = MSG_USAGE_2; *f; ++f) {
    if (f[0] == '%' && f[1] == 's') {
      for (const char* s = shown; *s; ++s) line[n++] = *s;
      ++f;
    } else {
      line[n++] = *f;
    }
  }
  line[n] = '\0';
  finish(STATUS_FAILED, line);
}

// Loads the score file into a new memory block of the low 16 bits of its
// length, as the host's buffer; returns that block's segment and the
// length in *size.
uint16_t load_score(const char* path, uint16_t* size) {
  int16_t in = platform_file_open(path);
  if (in >= 0 && dos_handle_is_device(in)) {
    platform_file_close(in);  // CON would wait for the keyboard
    in = -1;
  }
  if (in < 0) finish(STATUS_FAILED, MSG_CANT_OPEN_ROL);
  int32_t end = platform_file_length(in);
  uint32_t length = end < 0 ? 0 : static_cast<uint32_t>(end);
  *size = static_cast<uint16_t>(length);
  uint16_t block = 0;
  if (*size == 0 || !dos_shrink_to_image() ||
      !(block = dos_alloc_block(static_cast<uint16_t>((uint32_t{*size} + 15) / 16)))) {
    finish(STATUS_FAILED, MSG_NO_MEMORY);
  }
  if (dos_file_read_to_segment(in, block, *size) != length) {
    finish(STATUS_FAILED, MSG_ERROR_READING_ROL);
  }
  platform_file_close(in);
  return block;
}

}  // namespace

extern "C" void rolconv_main() {
  char buffer[DOS_COMMAND_BUFFER];
  const char* words[3];
  if (dos_command_words(buffer, words, 3) != 3) usage();
  uint16_t length = 0;
  uint16_t block = load_score(words[0], &length);
  dos_file_io_files files;
  convert_io io = dos_file_io(&files, words[1], words[2]);
  convert_outcome outcome = convert_score(&state, ScoreBytes{block}, length, &io);
  dos_free_block(block);
  finish(outcome.status, outcome.message);
}
