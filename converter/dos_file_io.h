// The converter's seam on DOS files, for ROLCONV.COM: the song and bank
// files by name through DOS handles, and standard output.
#ifndef CONVERTER_DOS_FILE_IO_H
#define CONVERTER_DOS_FILE_IO_H

#include <stdint.h>

#include "converter/convert_io.h"

// What one conversion's seam holds; the caller keeps it for the run.
struct dos_file_io_files {
  const char* output_path;
  const char* bank_path;
  int16_t output;
  int16_t bank;
};

// A seam over DOS files: it creates output_path for the song (unless it
// names the bank file, which is never emptied) and opens bank_path, a file
// rather than a device, for each lookup.
convert_io dos_file_io(dos_file_io_files* files, const char* output_path, const char* bank_path);

#endif
