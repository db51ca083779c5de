// The converter's seam on the host's files: the song and bank files by
// name, and standard output.
#ifndef CONVERTER_FILE_IO_H
#define CONVERTER_FILE_IO_H

#include <stdio.h>

#include "converter/convert_io.h"

// What one conversion's seam holds; the caller keeps it for the run.
struct file_io_files {
  const char* output_path;
  const char* bank_path;
  FILE* output;
  FILE* bank;
};

// A seam over files: it creates output_path for the song (a regular file
// other than the bank, or a character device such as /dev/null) and opens
// bank_path, a regular file, for each lookup. Nothing it opens can block.
convert_io file_io(file_io_files* files, const char* output_path, const char* bank_path);

#endif
