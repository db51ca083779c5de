// stdio implementation of the converter's seam. The song file is written
// through a buffer of our own: events are a few bytes each, and handing
// them to stdio one by one costs more than the whole tick loop.
#include "file_io.h"

#include <stdio.h>

namespace {

const char* out_path;
const char* bank_path;
FILE* out_file;
FILE* bank_file;
uint8_t out_buffer[8192];
uint16_t out_fill;

bool flush_out() {
  bool ok = fwrite(out_buffer, 1, out_fill, out_file) == out_fill;
  out_fill = 0;
  return ok;
}

bool out_open(void*) {
  out_file = fopen(out_path, "wb");
  out_fill = 0;
  return out_file != nullptr;
}

bool out_write(void*, const uint8_t* bytes, uint16_t count) {
  if (count > sizeof out_buffer - out_fill && !flush_out()) return false;
  if (count > sizeof out_buffer) return fwrite(bytes, 1, count, out_file) == count;
  for (uint16_t i = 0; i < count; ++i) out_buffer[out_fill++] = bytes[i];
  return true;
}

bool out_close(void*) {
  bool flushed = flush_out();
  bool ok = fclose(out_file) == 0 && flushed;
  out_file = nullptr;
  return ok;
}

bool bank_open(void*) {
  bank_file = fopen(bank_path, "rb");
  return bank_file != nullptr;
}

uint32_t bank_read_at(void*, uint64_t position, uint8_t* into, uint32_t count) {
  if (position > 0x7FFFFFFFFFFFull || fseeko(bank_file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
  return static_cast<uint32_t>(fread(into, 1, count, bank_file));
}

void bank_close(void*) {
  fclose(bank_file);
  bank_file = nullptr;
}

void print(void*, const char* text, uint16_t count) { fwrite(text, 1, count, stdout); }

}  // namespace

convert_io file_io(const char* output_path, const char* bank_file_path) {
  out_path = output_path;
  bank_path = bank_file_path;
  return convert_io{nullptr, out_open, out_write, out_close, bank_open, bank_read_at, bank_close, print};
}
