// The program's side of the seam: the score, the song and the bank as
// stdio files, progress text on standard output.
#include <stdio.h>
#include <stdlib.h>

#include "convert_song.h"

namespace {

struct StdioFiles {
  const char* output_path;
  const char* bank_path;
  FILE* output;
  FILE* bank;
};

bool out_open(void* ctx) {
  auto* f = static_cast<StdioFiles*>(ctx);
  f->output = fopen(f->output_path, "wb");
  return f->output != nullptr;
}

bool out_write(void* ctx, const uint8_t* data, uint32_t size) {
  auto* f = static_cast<StdioFiles*>(ctx);
  return fwrite(data, 1, size, f->output) == size;
}

bool out_close(void* ctx) {
  auto* f = static_cast<StdioFiles*>(ctx);
  bool ok = fclose(f->output) == 0;
  f->output = nullptr;
  return ok;
}

bool bank_open(void* ctx, uint64_t* length) {
  auto* f = static_cast<StdioFiles*>(ctx);
  f->bank = fopen(f->bank_path, "rb");
  if (!f->bank) return false;
  long end = -1;
  if (fseek(f->bank, 0, SEEK_END) == 0) end = ftell(f->bank);
  // A bank whose length cannot be told is treated as empty: every read
  // then reports the bank as unreadable.
  *length = end < 0 ? 0 : static_cast<uint64_t>(end);
  return true;
}

uint32_t bank_read(void* ctx, uint64_t position, uint8_t* data, uint32_t size) {
  auto* f = static_cast<StdioFiles*>(ctx);
  if (fseek(f->bank, static_cast<long>(position), SEEK_SET) != 0) return 0;
  return static_cast<uint32_t>(fread(data, 1, size, f->bank));
}

void bank_close(void* ctx) {
  auto* f = static_cast<StdioFiles*>(ctx);
  fclose(f->bank);
  f->bank = nullptr;
}

void print(void*, const char* text) { fputs(text, stdout); }

}  // namespace

ConvertResult convert_song(const char* input, const char* output, const char* bank) {
  FILE* in = fopen(input, "rb");
  if (!in) return convert_failure(MSG_ROL_OPEN, nullptr);
  long length = -1;
  if (fseek(in, 0, SEEK_END) == 0) length = ftell(in);
  if (length < 0 || fseek(in, 0, SEEK_SET) != 0) length = 0;
  // The score buffer holds the low 16 bits of the length; a longer file
  // is caught by the read count.
  const uint16_t size = static_cast<uint16_t>(static_cast<uint64_t>(length) & 0xFFFF);
  uint8_t* score = size ? static_cast<uint8_t*>(malloc(size)) : nullptr;
  if (!score) {
    fclose(in);
    return convert_failure(MSG_ROL_MEMORY, nullptr);
  }
  size_t got = fread(score, 1, size, in);
  fclose(in);
  ConvertMessage m = score_load_check(static_cast<uint64_t>(length), got);
  if (m != MSG_NONE) {
    free(score);
    return convert_failure(m, nullptr);
  }

  StdioFiles files = {output, bank, nullptr, nullptr};
  const ConvertIo io = {&files, out_open, out_write, out_close, bank_open, bank_read, bank_close, print};
  ConvertResult r = convert_score(score, size, io);
  free(score);
  if (r.status == EXIT_OK) format_message(MSG_DONE, nullptr, r.text, sizeof r.text);
  return r;
}
