// Staging of the song's bytes: the phases write a few bytes per event, the
// output gets them in blocks.
#include "song_output.h"

#include <string.h>

namespace {

enum : uint16_t { STAGE_SIZE = 4096 };

const ConvertIo* out_io;
uint8_t stage[STAGE_SIZE];
uint16_t staged;
bool write_failed;

}  // namespace

void song_output_begin(const ConvertIo* io) {
  out_io = io;
  staged = 0;
  write_failed = false;
}

bool song_flush() {
  if (staged > 0 && !write_failed && !out_io->out_write(out_io->ctx, stage, staged)) write_failed = true;
  staged = 0;
  return !write_failed;
}

bool song_put(const uint8_t* data, uint32_t size) {
  if (write_failed) return false;
  if (staged + size > STAGE_SIZE && !song_flush()) return false;
  memcpy(stage + staged, data, size);
  staged = static_cast<uint16_t>(staged + size);
  return true;
}

bool song_put_byte(uint8_t b) { return song_put(&b, 1); }
