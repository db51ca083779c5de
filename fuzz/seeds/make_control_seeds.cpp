// Writes the seed corpus of the control_files fuzz target: each kind of
// runtime folder, each kind of file at the lock and at the PID file, each
// holder of the lock, and PID file contents that name the id, name
// another, or come close. Run by the build:
//   fuzz_control_seeds <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/inputs/control_files_input.h"

namespace {

using namespace fuzz::control_files;
namespace fs = std::filesystem;

// The id the PID file is read for in every seed.
constexpr unsigned READ_FOR = 4321;

// One row becomes one corpus file. From folder to options the members stand in the order main
// writes them as single bytes, and the table fills them by position, so a member added or moved
// here means changing every row, and main too if it is to reach the file.
struct Seed {
  // The file name within the corpus folder. It has to be unique in the table, because a second row
  // of the same name would overwrite the first one's file.
  const char* name;
  Folder folder;
  // What lies at the lock's path; pid below says the same for the PID file, with the same set of
  // kinds.
  Kind lock;
  Holder holder;
  Kind pid;
  uint8_t options;
  // Held as a std::string so that a zero byte can be part of it: the zero_byte row passes the
  // length 5 explicitly, since a bare literal would end at the zero. Rows without the option spell
  // out any id themselves, as "4322\n/songs\n" does.
  std::string content;  // after "ID\n" with OPTION_ID_FIRST
};

// clang-format off
const Seed seeds[] = {
    {"nothing_there",      FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_ABSENT,  0, ""},
    {"left_by_a_kill",     FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST | OPTION_LEFTOVERS, "/songs\n"},
    {"fallback_folder",    FOLDER_MISSING,  KIND_REGULAR,       HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/songs\n"},
    {"folder_open",        FOLDER_OPEN,     KIND_REGULAR,       HOLDER_NONE,              KIND_REGULAR, 0, ""},
    {"folder_readable",    FOLDER_READABLE, KIND_ABSENT,        HOLDER_NONE,              KIND_ABSENT,  0, ""},
    {"folder_link",        FOLDER_LINK,     KIND_ABSENT,        HOLDER_NONE,              KIND_ABSENT,  0, ""},
    {"description_lock",   FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_DESCRIPTION_WRITE, KIND_REGULAR, OPTION_ID_FIRST, "/songs\n"},
    {"description_read",   FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_DESCRIPTION_READ,  KIND_ABSENT,  0, ""},
    {"other_program_lock", FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_CHILD_WRITE,       KIND_REGULAR, OPTION_ID_FIRST, "/songs\n"},
    {"other_program_read", FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_CHILD_READ,        KIND_FIFO,    0, ""},
    {"lock_fifo",          FOLDER_PRIVATE,  KIND_FIFO,          HOLDER_NONE,              KIND_REGULAR, 0, ""},
    {"lock_folder",        FOLDER_PRIVATE,  KIND_FOLDER,        HOLDER_NONE,              KIND_ABSENT,  0, ""},
    {"lock_link",          FOLDER_PRIVATE,  KIND_LINK,          HOLDER_CHILD_WRITE,       KIND_ABSENT,  0, ""},
    {"lock_dangling",      FOLDER_PRIVATE,  KIND_DANGLING_LINK, HOLDER_NONE,              KIND_ABSENT,  0, ""},
    {"lock_socket",        FOLDER_PRIVATE,  KIND_SOCKET,        HOLDER_NONE,              KIND_SOCKET,  0, ""},
    {"pid_fifo",           FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_NONE,              KIND_FIFO,    0, ""},
    {"pid_folder",         FOLDER_PRIVATE,  KIND_REGULAR,       HOLDER_NONE,              KIND_FOLDER,  OPTION_LEFTOVERS, ""},
    {"pid_link",           FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_LINK,    OPTION_ID_FIRST, "/songs\n"},
    {"pid_dangling",       FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_DANGLING_LINK, 0, ""},
    {"names_the_id",       FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/home/user/songs\n"},
    {"newline_in_folder",  FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/a\nb\n"},
    {"another_id",         FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, 0, "4322\n/songs\n"},
    {"no_folder",          FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "\n"},
    {"unfinished",         FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/songs"},
    {"zero_byte",          FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, std::string("/a\0b\n", 5)},
    {"signed_id",          FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, 0, "+4321\n/songs\n"},
    {"long_folder",        FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/" + std::string(4100, 'a') + "\n"},
    {"too_long",           FOLDER_PRIVATE,  KIND_ABSENT,        HOLDER_NONE,              KIND_REGULAR, OPTION_ID_FIRST, "/" + std::string(4200, 'a') + "\n"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Joined as paths, so the corpus folder may be given with or without a trailing slash.
  const fs::path dir = fs::path(argv[1]) / "control_files";
  // Has to come before the loop, since opening an ofstream creates no folders. Missing parents are
  // made too, and a folder that is already there is no error.
  fs::create_directories(dir);
  for (const Seed& s : seeds) {
    // The braces choose the initializer-list constructor, which gives a string of exactly seven
    // bytes, zeros included. The last two hold the id less one, low byte first: 4321 - 1 = 4320 =
    // 0x10E0 is written as E0 10.
    std::string bytes{char(s.folder),           char(s.lock),
                      char(s.holder),           char(s.pid),
                      char(s.options),          char((READ_FOR - 1) & 0xFF),
                      char((READ_FOR - 1) >> 8)};
    // Appended by the string's own length, so embedded zeros survive. With empty content the seed
    // is just the seven bytes.
    bytes += s.content;
    // Binary mode keeps each newline a single byte on every platform. The temporary stream is
    // flushed and closed at the end of the statement, and an earlier run's file of that name is
    // replaced.
    std::ofstream(dir / s.name, std::ios::binary) << bytes;
  }
  // The division counts the table's rows, so a new row needs no change here.
  std::printf("control_files: %zu seeds\n", sizeof seeds / sizeof seeds[0]);
  return 0;
}
