// The tick loop: walks the voice tracks in parallel, one tick at a time,
// and writes the song's event stream (everything but EV_END).
#ifndef CONVERTER_EVENT_STREAM_H
#define CONVERTER_EVENT_STREAM_H

#include <stdint.h>

#include "converter/convert_io.h"

// Writes one EV_WAIT carrying count unless count is 0. False when the
// write failed.
bool write_wait(uint16_t count, const convert_io* io);

// Writes the events of voices 0-10 (rhythm flag 1) or 0-8 (flag 0),
// using up voice_tracks. Returns 0, or the failure message.
const char* write_event_stream(uint8_t rhythm_flag, const convert_io* io);

#endif
