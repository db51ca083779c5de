// The layout of the control_files fuzz target's input, shared by the
// target and its seed generator:
//
//   byte 0  the runtime folder: FOLDER_*
//   byte 1  what stands at scrplay.lock: KIND_*
//   byte 2  who holds a lock on it, if it is a regular file: HOLDER_*
//   byte 3  what stands at scrplay.pid: KIND_*
//   byte 4  options: OPTION_*
//   byte 5-6 the id (16 bits, plus 1) the PID file is read for
//   the rest: the PID file's content (of a regular file, or of the one a
//           link points to)
//
// Each byte is taken modulo its count of values.
#ifndef FUZZ_INPUTS_CONTROL_FILES_INPUT_H
#define FUZZ_INPUTS_CONTROL_FILES_INPUT_H

#include <cstddef>
#include <cstdint>

namespace fuzz::control_files {

enum Folder : uint8_t {
  FOLDER_PRIVATE,   // mode 0700, this user's
  FOLDER_OPEN,      // mode 0777
  FOLDER_READABLE,  // mode 0750
  FOLDER_LINK,      // a symbolic link to a private folder
  FOLDER_MISSING,   // $XDG_RUNTIME_DIR names nothing: the private fallback
  FOLDER_COUNT,
};

enum Kind : uint8_t {
  KIND_ABSENT,
  KIND_REGULAR,
  KIND_FIFO,
  KIND_FOLDER,
  KIND_LINK,  // to a regular file
  KIND_DANGLING_LINK,
  KIND_SOCKET,
  KIND_COUNT,
};

enum Holder : uint8_t {
  HOLDER_NONE,
  HOLDER_DESCRIPTION_WRITE,  // an open file description lock of the fuzzer's
  HOLDER_DESCRIPTION_READ,
  HOLDER_CHILD_WRITE,  // a POSIX lock of a child process (not a player)
  HOLDER_CHILD_READ,
  HOLDER_COUNT,
};

enum Option : uint8_t {
  OPTION_ID_FIRST = 0x01,   // the content starts with "ID\n" of the id read for
  OPTION_LEFTOVERS = 0x02,  // new PID files of killed players lie about
};

constexpr size_t PREFIX = 7;

}  // namespace fuzz::control_files

#endif
