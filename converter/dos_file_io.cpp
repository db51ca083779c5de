// The converter's seam on DOS files. DOS has no inode to compare, so an
// output that is the bank under another spelling (lower case, a relative
// path, another drive letter form) is found by the two names' qualified
// forms; an existing bank so named is refused before the create that
// would empty it. Standard output goes through the run-time's printer,
// which ends lines as DOS text does.
#include "converter/dos_file_io.h"

#include "platform/dos/dos_services.h"
#include "platform/platform.h"

namespace {

dos_file_io_files& files_of(void* ctx) { return *static_cast<dos_file_io_files*>(ctx); }

bool same_name(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// Opens a file (not a device) for reading; -1 if there is none.
int16_t open_file(const char* path) {
  int16_t handle = platform_file_open(path);
  if (handle >= 0 && dos_handle_is_device(handle)) {
    platform_file_close(handle);
    return -1;
  }
  return handle;
}

bool is_the_bank(const dos_file_io_files& f) {
  char output[128];
  char bank[128];
  if (!dos_true_name(f.output_path, output) || !dos_true_name(f.bank_path, bank) ||
      !same_name(output, bank)) {
    return false;
  }
  int16_t existing = open_file(f.bank_path);
  if (existing < 0) return false;
  platform_file_close(existing);
  return true;
}

bool out_open(void* ctx) {
  dos_file_io_files& f = files_of(ctx);
  if (is_the_bank(f)) return false;
  f.output = dos_file_create(f.output_path);
  return f.output >= 0;
}

bool out_write(void* ctx, const uint8_t* bytes, uint16_t count) {
  return dos_file_write(files_of(ctx).output, bytes, count);
}

bool out_close(void* ctx) {
  dos_file_io_files& f = files_of(ctx);
  bool ok = dos_file_close_checked(f.output);
  f.output = -1;
  return ok;
}

bool bank_open(void* ctx) {
  dos_file_io_files& f = files_of(ctx);
  f.bank = open_file(f.bank_path);
  return f.bank >= 0;
}

uint32_t bank_read_at(void* ctx, uint64_t position, uint8_t* into, uint32_t count) {
  int16_t bank = files_of(ctx).bank;
  if (position > 0x7FFFFFFFu || count > 0xFFFFu ||
      !dos_file_seek(bank, static_cast<uint32_t>(position))) {
    return 0;
  }
  return platform_file_read(bank, into, static_cast<uint16_t>(count));
}

void bank_close(void* ctx) {
  dos_file_io_files& f = files_of(ctx);
  platform_file_close(f.bank);
  f.bank = -1;
}

// The run-time prints zero-terminated text: the pieces go out through a
// small buffer. No piece holds a zero byte (names stop at their first).
void print(void*, const char* text, uint16_t count) {
  char piece[33];
  while (count > 0) {
    uint16_t n = count < sizeof piece - 1 ? count : sizeof piece - 1;
    for (uint16_t i = 0; i < n; ++i) piece[i] = text[i];
    piece[n] = '\0';
    platform_print(piece);
    text += n;
    count = static_cast<uint16_t>(count - n);
  }
}

}  // namespace

convert_io dos_file_io(dos_file_io_files* files, const char* output_path, const char* bank_path) {
  *files = dos_file_io_files{output_path, bank_path, -1, -1};
  return convert_io{files,     out_open,     out_write,  out_close,
                    bank_open, bank_read_at, bank_close, print};
}
