// Runs DOS commands in DOSBox, headless, on a folder of the host mounted
// as drive C:, and captures the mixed sound.
#ifndef TESTS_DOS_DOSBOX_SESSION_H
#define TESTS_DOS_DOSBOX_SESSION_H

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"

struct DosboxSession {
  std::filesystem::path drive_c;      // mounted as C:, the current drive
  std::vector<std::string> commands;  // [autoexec] lines after "c:"
  std::filesystem::path capture;      // raw s16le stereo at 44,100 Hz
  double timeout_seconds = 60;
  // Reads the sound through a FIFO at exactly 44,100 frames a second of
  // wall-clock time, with no delay of the disk driver's own: times in the
  // capture are then exact to about 0.1 %. Otherwise the driver writes
  // the file at its own pace, and times come out about 0.6 % long.
  bool paced_capture = false;
};

struct DosboxOutcome {
  bool finished = false;  // ended by itself, before the time-out
  int exit_code = -1;
  std::string message;  // what went wrong, for the test's report
};

// Starts DOSBox with a config that mounts the folder, runs the commands
// and exits; waits for it and kills it by its process id at the time-out.
DosboxOutcome run_dosbox(const DosboxSession& session);

// DOSBox can fall behind on a busy machine and lose whole blocks of its
// capture. Runs `take` (one session and the check of its capture) until it
// returns true (the capture is whole, or there is nothing a retake could
// mend) or it has run CAPTURE_ATTEMPTS times, saying on standard error
// when it takes again.
inline constexpr int CAPTURE_ATTEMPTS = 4;
void retake_while_blocks_lost(const std::function<bool()>& take);

// A fresh, empty folder for a session, below the test's build folder.
std::filesystem::path fresh_folder(const std::string& name);

// Whole files in and out, as every test reads and writes them.
using test_support::read_text;
using test_support::write_bytes;

// Lines that append a program's exit status (0 or 255) to a file: DOS has
// no other way to record it.
std::vector<std::string> record_errorlevel(const std::string& file);

#endif
