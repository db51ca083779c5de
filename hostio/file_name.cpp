// File names taken apart by their last slash and last dot.
#include "hostio/file_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace hostio {

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // A path ending in a slash gives "", as substr may start at the very end.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem(const std::string& path) {
  std::string name = base_name(path);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string extension_of(const std::string& path) {
  const std::string name = base_name(path);
  const size_t dot = name.find_last_of('.');
  // Unlike stem, a leading dot counts here: ".hidden" gives "hidden".
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool same_file(const std::string& in, const std::string& out) {
  struct stat a {};
  struct stat b {};
  // stat follows symbolic links, and inode numbers are unique only within one device, so both are
  // compared. A file that does not exist yet matches nothing.
  return out != "-" && ::stat(in.c_str(), &a) == 0 && ::stat(out.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace hostio
