// The resident counter that CHAINCNT leaves in INT 1Ch: it counts every
// call that reaches it and passes the interrupt on. INT 66h, a vector
// free for user programs, points at the signature in front of the count,
// so that later programs can find it.
#ifndef TESTS_DOS_PROGRAMS_CHAIN_COUNTER_H
#define TESTS_DOS_PROGRAMS_CHAIN_COUNTER_H

#include <stdint.h>

#include "platform/platform.h"

constexpr uint8_t chain_counter_pointer = 0x66;
// "CHNC", then the 32-bit count.
constexpr uint32_t chain_counter_signature = 0x434E4843;

extern "C" {
extern uint32_t chain_counter_block[2];  // signature, count
extern FarVector chain_counter_next;     // the handler the counter passes on to
void chain_counter_isr();
}

#endif
