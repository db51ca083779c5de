// One OPL2 register write as seen on the bus: the address last written to
// the address port and the byte written to the data port, at the bus time
// of the data write (master cycles).
#ifndef PLATFORM_HOST_REGISTER_WRITE_H
#define PLATFORM_HOST_REGISTER_WRITE_H

#include <cstdint>

namespace host {

struct RegisterWrite {
  uint64_t time;
  uint8_t reg;
  uint8_t value;
};

}  // namespace host

#endif
