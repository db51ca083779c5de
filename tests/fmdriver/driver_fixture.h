// Test fixture for the FM driver: a fresh simulated machine with an access
// recorder on the chip's ports, and the driver's state as at program load.
#ifndef TESTS_FMDRIVER_DRIVER_FIXTURE_H
#define TESTS_FMDRIVER_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fmdriver/fm_driver.h"
#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"

using RegValue = std::pair<int, int>;

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset();
    host::bus_attach(&chip);
    fm_state = FM_STATE_AT_LOAD;
  }
  void TearDown() override { host::reset(); }

  std::vector<RegValue> writes() const {
    std::vector<RegValue> out;
    for (const host::RegisterWrite& w : chip.register_writes()) out.emplace_back(w.reg, w.value);
    return out;
  }

  host::AccessRecorder chip;
};

#endif
