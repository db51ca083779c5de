// The order of the conversion phases, and how a failure in any of them
// becomes the one message of the run.
#include "convert_song.h"

#include <string.h>

#include "bank_lookup.h"
#include "event_stream.h"
#include "name_table.h"
#include "score_index.h"
#include "song_format.h"
#include "song_output.h"

namespace {

// The name a failing lookup was looking for.
const char* failed_name;

ConvertMessage write_instrument_table(const ConvertIo& io, const uint8_t* score) {
  if (!build_name_table(score)) return MSG_TOO_MANY;
  if (!song_put_byte(name_count)) return MSG_OUTPUT_WRITE;
  InstrumentRecord record;
  memset(&record, 0, sizeof record);  // the reserved bytes 13 and 27 stay 0
  for (uint16_t k = 0; k < name_count; ++k) {
    ConvertMessage m = load_instrument(name_table[k], io, &record);
    if (m != MSG_NONE) {
      failed_name = name_table[k];
      return m;
    }
    if (!song_put(reinterpret_cast<const uint8_t*>(&record), INSTRUMENT_RECORD_SIZE)) return MSG_OUTPUT_WRITE;
  }
  return MSG_NONE;
}

ConvertMessage write_song(const ConvertIo& io, const uint8_t* score, uint8_t rhythm_flag) {
  if (!song_put_byte(rhythm_flag)) return MSG_OUTPUT_WRITE;
  ConvertMessage m = write_instrument_table(io, score);
  if (m == MSG_NONE) m = write_event_stream(score, rhythm_flag);
  if (m == MSG_NONE && !song_put_byte(EV_END)) m = MSG_OUTPUT_WRITE;
  return m;
}

}  // namespace

ConvertMessage score_load_check(uint64_t length, uint64_t bytes_read) {
  if ((length & 0xFFFF) == 0) return MSG_ROL_MEMORY;
  if (bytes_read != length) return MSG_ROL_READ;
  return MSG_NONE;
}

ConvertResult convert_score(const uint8_t* score, uint16_t size, const ConvertIo& io) {
  // The whole layout is proved before the output is created, so a broken
  // score never truncates an existing song file.
  if (!build_voice_tracks(score, size)) return convert_failure(MSG_ROL_READ, nullptr);
  if (!io.out_open(io.ctx)) return convert_failure(MSG_OUTPUT_OPEN, nullptr);

  song_output_begin(&io);
  failed_name = nullptr;
  const uint8_t rhythm_flag = score[SCORE_MODE_BYTE] == 0 ? 1 : 0;
  ConvertMessage m = write_song(io, score, rhythm_flag);
  // What was written reaches the file on every path; a failure to get it
  // there is only reported when nothing else went wrong first.
  bool flushed = song_flush();
  bool closed = io.out_close(io.ctx);
  if (m == MSG_NONE && !(flushed && closed)) m = MSG_OUTPUT_WRITE;
  if (m != MSG_NONE) {
    return convert_failure(m, failed_name);
  }
  ConvertResult ok;
  ok.status = EXIT_OK;
  ok.text[0] = 0;
  return ok;
}
