// Everything one conversion holds while it runs, in one plain struct that
// each phase is handed by pointer: the seam, the loaded score, the score
// index, the name table, the tick loop and the bank lookup's message. The
// caller provides it (the DOS program as static data, since it would not
// fit the program's small stack); nothing of it is kept between runs.
#ifndef CONVERTER_CONVERSION_STATE_H
#define CONVERTER_CONVERSION_STATE_H

#include <stdint.h>

#include "converter/bank_lookup.h"
#include "converter/convert_io.h"
#include "converter/event_stream.h"
#include "converter/name_table.h"
#include "converter/score_bytes.h"
#include "converter/score_index.h"
#include "songdata/song_format.h"

struct ConversionState {
  const convert_io* io;
  ScoreBytes score;
  uint16_t score_length;
  VoiceTrack voice_tracks[SONG_VOICES];
  NameTable names;
  TickLoop ticks;
  // "Instrument: <name> not found in bank file.\n", the name at most 8 bytes.
  char not_found_message[48];
};

#endif
