// The converter's seam on the host's files. The song file is opened
// without truncation and looked at first: only then is a regular file
// emptied, so an output that turns out to be the bank (by another name or
// a hard link) is refused before a byte of it is lost. The event stream
// hands the song over in blocks, so stdio's own buffer is the only one.
#include "converter/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "regularfile/regular_file.h"

namespace {

file_io_files& files_of(void* ctx) { return *static_cast<file_io_files*>(ctx); }

// A song file may be a regular file that is not the bank, or a character
// device; a FIFO, socket or directory is refused without waiting. Sets
// *regular for a regular file, which has to be emptied before the song.
bool may_write_to(int fd, const char* bank_path, bool* regular) {
  struct stat out;
  if (fstat(fd, &out) != 0) return false;
  *regular = S_ISREG(out.st_mode);
  if (!*regular) return S_ISCHR(out.st_mode);
  struct stat bank;
  return stat(bank_path, &bank) != 0 || bank.st_dev != out.st_dev || bank.st_ino != out.st_ino;
}

bool out_open(void* ctx) {
  file_io_files& f = files_of(ctx);
  int fd = open(f.output_path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool regular = false;
  int flags = fcntl(fd, F_GETFL);
  bool usable = may_write_to(fd, f.bank_path, &regular) && flags >= 0 &&
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && (!regular || ftruncate(fd, 0) == 0);
  if (!usable || !(f.output = fdopen(fd, "wb"))) {
    close(fd);
    return false;
  }
  return true;
}

bool out_write(void* ctx, const uint8_t* bytes, uint16_t count) {
  return fwrite(bytes, 1, count, files_of(ctx).output) == count;
}

bool out_close(void* ctx) {
  file_io_files& f = files_of(ctx);
  bool ok = fclose(f.output) == 0;
  f.output = nullptr;
  return ok;
}

bool bank_open(void* ctx) {
  file_io_files& f = files_of(ctx);
  f.bank = regularfile::open_stream(f.bank_path);
  return f.bank != nullptr;
}

uint32_t bank_read_at(void* ctx, uint64_t position, uint8_t* into, uint32_t count) {
  FILE* bank = files_of(ctx).bank;
  if (position > 0x7FFFFFFFFFFFull || fseeko(bank, static_cast<off_t>(position), SEEK_SET) != 0) {
    return 0;
  }
  return static_cast<uint32_t>(fread(into, 1, count, bank));
}

void bank_close(void* ctx) {
  file_io_files& f = files_of(ctx);
  fclose(f.bank);
  f.bank = nullptr;
}

void print(void*, const char* text, uint16_t count) { fwrite(text, 1, count, stdout); }

}  // namespace

convert_io file_io(file_io_files* files, const char* output_path, const char* bank_path) {
  *files = file_io_files{output_path, bank_path, nullptr, nullptr};
  return convert_io{files,     out_open,     out_write,  out_close,
                    bank_open, bank_read_at, bank_close, print};
}
