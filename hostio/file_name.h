// The parts of a file name that the tools show or choose by: the name
// without its folders, that name without its extension, and the
// extension compared without regard to letter case; and whether two names
// are one file.
#ifndef HOSTIO_FILE_NAME_H
#define HOSTIO_FILE_NAME_H

#include <string>

namespace hostio {

// "dir/song.scr" -> "song.scr".
std::string base_name(const std::string& path);
// "dir/song.scr" -> "song"; a leading dot (".hidden") starts no extension.
std::string stem(const std::string& path);
// What follows the base name's last dot, lower-cased ("" for no dot):
// ".wav" names a WAV file too.
std::string extension_of(const std::string& path);

// True when `out` names the file at `in` (by a symbolic or hard link too);
// "-" (standard output) names no file.
bool same_file(const std::string& in, const std::string& out);

}  // namespace hostio

#endif
