// Runs a program as a child process of the test and catches what it
// printed, how it ended and how long it took: the one way the tests start
// programs. The child is always ended and reaped before run_program
// returns; a child it leaves running in the background is the test's.
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunOptions {
  std::filesystem::path folder;  // working folder; empty: the test's
  // Set in the child's environment, over what the test's holds.
  std::vector<std::pair<std::string, std::string>> env;
  // Variables of the test's environment left out when their names start so.
  std::vector<std::string> env_drop_prefixes;
  std::string input;  // standard input, then end of file
  // Killed by its id after this long; 0: no limit.
  double timeout_seconds = 0;
  // Standard input, output and error on one pseudo-terminal instead of
  // pipes: `out` then holds all that the terminal showed.
  bool terminal = false;
};

struct RunResult {
  bool started = false;  // false: `error` says why
  bool timed_out = false;
  int status = -1;  // exit status; -1 when it did not exit by itself
  int signal = 0;   // the signal that ended it; 0: none
  std::string out;
  std::string err;
  double seconds = 0;  // from the start to its end
  std::string error;
};

// Runs `program` (a path, or a name looked up in PATH) with the arguments;
// its argv[0] is `program`.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

}  // namespace test_support

#endif
