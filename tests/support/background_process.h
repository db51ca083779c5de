// What the tests of the background player need beyond run_program:
// processes left running while the test goes on (a recorder, a stand-in,
// a player to be signalled), started with standard streams closed or with
// a further descriptor of the test's; waiting for one to end, child or
// not; and never leaving one behind. The test process makes itself the
// reaper of orphaned descendants, so that a background player whose
// starter has ended becomes its child: it can then be waited for exactly,
// and end_children() ends it by its id.
#ifndef TESTS_AUDIO_BACKGROUND_PROCESS_H
#define TESTS_AUDIO_BACKGROUND_PROCESS_H

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace audio_test {

using Clock = std::chrono::steady_clock;

struct Spawn {
  std::vector<std::string> args;
  test_support::RunOptions options;  // folder and env only
  std::string out_file;              // standard output and error go to these files
  std::string err_file;              // (empty: /dev/null)
  std::vector<int> closed;           // standard streams left closed (0, 1, 2)
  int inherit_fd = -1;               // a further descriptor left open for it
  // A pipe, when set: the program starts once the test has closed gate[1]
  // (and every other spawn its copy), so that several start at once.
  int gate[2] = {-1, -1};
};

struct Ending {
  bool ended = false;  // false: still running at the time-out
  int status = -1;     // exit status; -1 when ended by a signal (or unknown)
  int signal = 0;
  double seconds = 0;  // from the start of the wait
};

void become_subreaper();
pid_t spawn(const std::string& program, const Spawn& how);
// Waits up to `timeout` for `pid` to end. A process that is not a child
// counts as ended once it is a zombie (its status then unknown).
Ending wait_for(pid_t pid, std::chrono::milliseconds timeout);

// Children of this process, and ending them all (SIGKILL, then reaped).
std::vector<pid_t> children();
void end_children();
// The children still running; those that have ended are reaped.
std::vector<pid_t> living_children();

// unshare's arguments that run a program in a process-id namespace of its
// own (as root, or in a user namespace of its own), or empty when none can
// be made here: a program that signals "every process" there reaches
// nothing outside it. The program is killed when unshare is.
std::vector<std::string> own_pid_namespace();

// Waits up to `timeout` for `done()`, looking every 2 ms.
template <typename F>
bool eventually(F done, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > until) return false;
    struct timespec step {
      0, 2000000
    };
    nanosleep(&step, nullptr);
  }
  return true;
}

bool exists(const std::string& path);

}  // namespace audio_test

#endif
