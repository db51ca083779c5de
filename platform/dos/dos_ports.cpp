// I/O port access and the processor's interrupt flag.
#include "platform/platform.h"

void platform_port_out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

uint8_t platform_port_in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

// The memory clobber keeps the compiler from moving accesses to state
// shared with the interrupt handler across these two.
void platform_disable_interrupts() { asm volatile("cli" : : : "memory"); }

void platform_enable_interrupts() { asm volatile("sti" : : : "memory"); }
