// The baseline core behind BaselineChip. Compiled with the baseline's own
// folder first on the include path and its namespace renamed to
// chip_baseline_core (chip.cmake), so "chip/opl2.h" is the baseline's.
#include "bench/chip_baseline_core.h"

#include "chip/opl2.h"

namespace bench {

struct BaselineChip::Core {
  chip_baseline_core::Chip chip;
};

BaselineChip::BaselineChip() : core_(std::make_unique<Core>()) {}
BaselineChip::~BaselineChip() = default;

void BaselineChip::write_register(uint8_t reg, uint8_t value) {
  core_->chip.write_register(reg, value);
}

void BaselineChip::generate(int16_t* out, size_t n) { core_->chip.generate(out, n); }

}  // namespace bench
