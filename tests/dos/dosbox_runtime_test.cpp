// The DOS run-time in DOSBox, without the player: its interrupt entry
// timer_isr driven by ISRTEST (programs/isrtest.cpp) with a stand-in
// handler, and its port access and clock() under the FM driver's chip
// detection (FMDETECT).
#include <gtest/gtest.h>

#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"

namespace {

constexpr long probe_ticks = 18;

class DosRuntime : public DosboxSuite<DosRuntime> {
 protected:
  static void SetUpTestSuite() {
    run_ = run_session("runtime", 60, [](const std::filesystem::path& drive_c) {
      install_programs(drive_c, {"ISRTEST", "FMDETECT"});
      return std::vector<std::string>{"ISRTEST " + std::to_string(probe_ticks) + " > ISR.TXT",
                                      "FMDETECT > DETECT.TXT"};
    });
  }
};

// The interrupted code keeps every register; the handler runs in the
// program's own segment and stack with the direction and interrupt flags
// clear; the previous handler is called exactly when the handler asks.
TEST_F(DosRuntime, TimerEntryPreservesTheInterruptedCodeAndChainsOnRequest) {
  std::string report = text("ISR.TXT");
  std::vector<long> calls = report_numbers(report, "calls");  // calls, chained
  ASSERT_EQ(calls.size(), 2u) << report;
  EXPECT_NEAR(calls[0], probe_ticks, 1);
  // The stand-in handler asks for the previous one on its odd calls.
  EXPECT_EQ(calls[1], (calls[0] + 1) / 2);
  EXPECT_NE(report.find("foreground ok"), std::string::npos) << report;
  std::vector<long> good = report_numbers(report, "handler");
  ASSERT_EQ(good.size(), 1u) << report;
  EXPECT_EQ(good[0], calls[0]);
}

// Detection writes the chip's timer registers, waits 80 ticks of clock()
// and reads the status port twice: DOSBox's OPL2 answers.
TEST_F(DosRuntime, ChipDetectionFindsTheOpl2) { EXPECT_EQ(text("DETECT.TXT"), "detect 1\r\n"); }

}  // namespace
