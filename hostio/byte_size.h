// A size in bytes as a message shows it to a person: in the largest of
// bytes, KiB, MiB and GiB that holds it as a whole number, or to a tenth
// of one ("64 MiB", "1.5 KiB", "300 bytes").
#ifndef HOSTIO_BYTE_SIZE_H
#define HOSTIO_BYTE_SIZE_H

#include <cstdint>
#include <string>

namespace hostio {

std::string byte_size_text(uint64_t bytes);

}  // namespace hostio

#endif
