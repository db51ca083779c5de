// The timer hook: runs the sequencer from the BIOS user timer tick, INT 1Ch,
// and passes the interrupt on to the handler that was there before. The
// interrupt rate can be raised by a whole factor, timer_speed, by
// reprogramming channel 0 of the 8253/8254 timer; the previous handler is
// then called on every timer_speed-th interrupt only.
//
// timer_isr, the interrupt entry itself, belongs to the platform (it saves
// and restores registers and loads the data segment): timer_install
// registers timer_handler with it and old_timer_vector as the handler to
// chain to, and the entry calls that when timer_handler returns 1.
#ifndef PLAYER_TIMER_HOOK_H
#define PLAYER_TIMER_HOOK_H

#include <stdint.h>

#include "platform/platform.h"

// The timer hook's state: one instance, timer_state, zero at program load,
// written only here (others only read it).
struct TimerState {
  // The factor by which the interrupt rate is raised; 1 = the BIOS rate.
  int16_t timer_speed;
  // Interrupts since the previous handler was last called.
  int16_t chain_count;
  // The INT 1Ch handler found by timer_install; 0:0 until then, never cleared.
  FarVector old_timer_vector;

  bool operator==(const TimerState&) const = default;
};

extern TimerState timer_state;

// The body of timer_isr: one song_tick, then the chain count. Returns 1
// when the previous handler is to be called now, else 0.
uint16_t timer_handler();

// Timer channel 0 and the vector hooked.
enum : uint16_t {
  TIMER_CONTROL_PORT = 0x43,
  TIMER_COUNTER_PORT = 0x40,
};
enum : uint8_t {
  // 00------ channel 0, --11---- low byte then high, ----011- mode 3
  // (square wave), -------0 binary.
  TIMER_CONTROL_WORD = 0x36,
  USER_TIMER_INTERRUPT = 0x1C,
};

// Sets the rate factor (1 or more), reprograms the timer when it is not 1,
// and hooks INT 1Ch. Called once.
void timer_install(int16_t speed);
// Unhooks INT 1Ch and restores the standard rate if it was changed; does
// nothing before timer_install.
void timer_remove();

#endif
