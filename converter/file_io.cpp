// stdio implementation of the converter's seam.
#include "file_io.h"

#include <stdio.h>

namespace {

const char* out_path;
const char* bank_path;
FILE* out_file;
FILE* bank_file;

bool out_open(void*) {
  out_file = fopen(out_path, "wb");
  return out_file != nullptr;
}

bool out_write(void*, const uint8_t* bytes, uint16_t count) {
  return fwrite(bytes, 1, count, out_file) == count;
}

bool out_close(void*) {
  bool ok = fclose(out_file) == 0;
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
