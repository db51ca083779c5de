// The core as it was at the commit CHIP_BASELINE_REF names, taken from the
// repository's history when the build is configured (chip.cmake), behind a
// class of the benchmark's own: its namespace is renamed where it is
// compiled, so that both cores link into one program.
#ifndef BENCH_CHIP_BASELINE_CORE_H
#define BENCH_CHIP_BASELINE_CORE_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bench {

class BaselineChip {
 public:
  BaselineChip();
  ~BaselineChip();
  void write_register(uint8_t reg, uint8_t value);
  void generate(int16_t* out, size_t n);

 private:
  struct Core;
  std::unique_ptr<Core> core_;
};

}  // namespace bench

#endif
