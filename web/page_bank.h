// The parts of a bank file that the page has read (page_bank.cpp), read by
// position as the converter reads a bank.
#ifndef WEB_PAGE_BANK_H
#define WEB_PAGE_BANK_H

#include <cstdint>
#include <vector>

namespace web {

// Up to `count` bytes at `position`; fewer where the pieces read end.
uint32_t read_bank(uint64_t position, uint8_t* into, uint32_t count);

}  // namespace web

#endif
