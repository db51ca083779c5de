// The song machine is the process's one machine: a second one made while
// one lives ends the process with the reason. (Machines one after the
// other, as every rendering makes them, are what the other tests run.)
#include <gtest/gtest.h>

#include "machine/song_machine.h"

namespace {

TEST(OneMachine, ASecondWhileOneLivesEndsTheProcessWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  machine::SongMachine first(false);
  EXPECT_DEATH({ machine::SongMachine second(false); },
               "a second song machine while one lives; the host platform and the player's state "
               "are one per process");
}

}  // namespace
