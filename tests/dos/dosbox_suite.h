// What every DOSBox suite shares: one session per suite, run before its
// checks, on a fresh drive C: named after it; with a capture, the
// session is paced in real time and taken again while its capture lost
// blocks. A suite's fixture derives from DosboxSuite, which keeps the run
// and lets no check start on a session that did not finish.
#ifndef TESTS_DOS_DOSBOX_SUITE_H
#define TESTS_DOS_DOSBOX_SUITE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/dos/capture_analysis.h"
#include "tests/dos/dosbox_session.h"

struct SessionRun {
  std::filesystem::path drive_c;
  DosboxOutcome outcome;
  Capture capture;  // empty without a capture check
};

// Lays out the drive (installing, writing files) and returns the commands.
using SessionLayout = std::function<std::vector<std::string>(const std::filesystem::path& drive_c)>;
// Whether a finished session's capture is whole; it may note what it
// measured on the way.
using CaptureCheck = std::function<bool(const SessionRun& run)>;

// Runs the session `name` for at most `timeout` seconds. Given a capture
// check, the sound is captured (in <name>.raw beside the drive) and the
// session taken again while the check fails (retake_while_blocks_lost).
SessionRun run_session(const std::string& name, double timeout, const SessionLayout& layout,
                       const CaptureCheck& whole = nullptr);

// Base of a suite's fixture: each suite (the template argument) keeps its
// own run.
template <class Suite>
class DosboxSuite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run_.outcome.finished) << run_.outcome.message; }

  // A file of drive C:, whole.
  static std::string text(const std::filesystem::path& file) {
    return read_text(run_.drive_c / file);
  }

  static inline SessionRun run_;
};

#endif
