// The run-time's interrupt entry timer_isr in DOSBox, driven by ISRTEST
// (tests/dos/programs/isrtest.cpp) with a stand-in handler in place of
// the player's: the interrupted code keeps every register, the handler
// runs in the program's own segment and stack with the direction and
// interrupt flags clear, and the previous handler is called exactly when
// the handler asks for it.
#include <gtest/gtest.h>

#include "dos_programs.h"
#include "dosbox_session.h"

namespace {

constexpr long probe_ticks = 18;

TEST(TimerEntry, PreservesTheInterruptedCodeAndChainsOnRequest) {
  std::filesystem::path drive_c = fresh_folder("timer_entry");
  install_programs(drive_c, {"ISRTEST"});
  DosboxOutcome outcome =
      run_dosbox({drive_c, {"ISRTEST " + std::to_string(probe_ticks) + " > ISR.TXT"}, drive_c.parent_path() / "timer_entry.raw", 60});
  ASSERT_TRUE(outcome.finished) << outcome.message;
  std::string report = read_text(drive_c / "ISR.TXT");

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

}  // namespace
