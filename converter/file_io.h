// The converter's seam on stdio: the song and bank files by name, and
// standard output.
#ifndef CONVERTER_FILE_IO_H
#define CONVERTER_FILE_IO_H

#include "convert_io.h"

// A seam that creates output_path for the song and opens bank_path for
// each lookup. Only one is in use at a time.
convert_io file_io(const char* output_path, const char* bank_path);

#endif
