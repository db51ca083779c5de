/* The control block by which a later run of the program finds the copy
 * that stays resident and hands it a new song. It stands at a fixed offset
 * of the program's segment, right after the jump at the start of the
 * image (startup.S), so that every version finds it in every other; a
 * later run looks for it in the segment of the interrupt handler that the
 * resident copy put in place.
 *
 *   offset  bytes
 *   0       16  signature: "SCRPLAY SONGBUF" and a zero byte, written last
 *   16      1   version of this layout, DOS_RESIDENT_VERSION
 *   17      1   0
 *   18      4   the song buffer: offset, segment
 *   22      2   the song buffer's size in bytes
 *   24      4   the song entry: offset, segment. Called far with
 *               interrupts disabled and CX = the length of the song just
 *               copied into the buffer; returns far with every register
 *               kept, interrupts enabled.
 *
 * Plain defines first, for the assembly start-up that reserves the block.
 */
#ifndef PLATFORM_DOS_DOS_RESIDENT_H
#define PLATFORM_DOS_DOS_RESIDENT_H

#define DOS_RESIDENT_BLOCK_SIZE 28

#ifndef __ASSEMBLER__
#include <stdint.h>

#include "platform/platform.h"

enum : uint8_t { DOS_RESIDENT_VERSION = 1 };
enum : uint16_t { DOS_RESIDENT_SIGNATURE_SIZE = 16 };

struct DosResidentBlock {
  char signature[DOS_RESIDENT_SIGNATURE_SIZE];
  uint8_t version;
  uint8_t reserved;
  FarVector buffer;
  uint16_t capacity;
  FarVector entry;
};
static_assert(sizeof(DosResidentBlock) == DOS_RESIDENT_BLOCK_SIZE, "the block's layout");

extern "C" {
// The block itself, reserved by the start-up.
extern DosResidentBlock dos_resident_block;
// The song entry (song_entry.S), the receiver it calls and the top of
// the stack it runs on.
void dos_song_entry();
extern SongReceiver dos_song_receiver;
extern uint32_t dos_song_entry_stack;
}
#endif

#endif
