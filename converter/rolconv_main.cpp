// rolconv: converts a ROL score and an instrument bank into a song file.
//   rolconv <input file> <output_file> <bank_file>
// Prints its progress and one closing line on standard output; exits
// with 0 after a conversion and 255 after any failure.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "converter/convert_song.h"
#include "converter/file_io.h"
#include "converter/messages.h"
#include "regularfile/regular_file.h"

namespace {

uint8_t* score;

[[noreturn]] void finish(uint8_t status, const char* message) {
  fputs(message, stdout);
  exit(status);
}

// Loads the score file whole into one buffer of the low 16 bits of its
// length; returns that length. The length is taken at full width, so
// that a file of 4 GiB and more is not mistaken for its first bytes.
uint16_t load_score(const char* path) {
  FILE* in = regularfile::open_stream(path);
  if (!in) finish(STATUS_FAILED, MSG_CANT_OPEN_ROL);
  off_t end = -1;
  if (fseeko(in, 0, SEEK_END) == 0) end = ftello(in);
  rewind(in);
  uint64_t length = end < 0 ? 0 : static_cast<uint64_t>(end);
  uint16_t size = static_cast<uint16_t>(length);
  if (size == 0 || !(score = static_cast<uint8_t*>(malloc(size)))) {
    finish(STATUS_FAILED, MSG_NO_MEMORY);
  }
  if (fread(score, 1, size, in) != length) finish(STATUS_FAILED, MSG_ERROR_READING_ROL);
  fclose(in);
  return size;
}

void convert_song(const char* input, const char* output, const char* bank) {
  uint16_t length = load_score(input);
  file_io_files files;
  convert_io io = file_io(&files, output, bank);
  ConversionState state;
  convert_outcome outcome = convert_score(&state, ScoreBytes{score}, length, &io);
  free(score);
  finish(outcome.status, outcome.message);
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file-size limit then fails like any other write
  // and is reported, instead of ending the program by a signal.
  signal(SIGXFSZ, SIG_IGN);
  if (argc != 4) {
    fputs(MSG_USAGE_1, stdout);
    printf(MSG_USAGE_2, argv[0] ? argv[0] : "");
    return STATUS_FAILED;
  }
  convert_song(argv[1], argv[2], argv[3]);
}
