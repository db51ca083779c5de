// The module's files: what the page writes into the module's file system
// before a call (an opened file, a range of a bank) and what a call leaves
// there for the page to take (a converted song, a saved score or bank).
#ifndef WEB_MODULE_FILES_H
#define WEB_MODULE_FILES_H

#include <cstdint>
#include <optional>
#include <vector>

namespace web {

// The whole file at `path`, or none when it cannot be opened.
std::optional<std::vector<uint8_t>> read_module_file(const char* path);
// The file at `path` made to hold `bytes`; false when it could not be.
bool write_module_file(const char* path, const std::vector<uint8_t>& bytes);

}  // namespace web

#endif
