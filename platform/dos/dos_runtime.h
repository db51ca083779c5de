// What the DOS start-up and the run-time share beyond the platform seam.
#ifndef PLATFORM_DOS_DOS_RUNTIME_H
#define PLATFORM_DOS_DOS_RUNTIME_H

#include <stdint.h>

extern "C" {
// The stack pointer at which the start-up entered the main function; the
// resident size is measured from it.
extern uint16_t dos_main_entry_sp;

// Called by the start-up before main: notes the time the program started.
void dos_runtime_start();
}

#endif
