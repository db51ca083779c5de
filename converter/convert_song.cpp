// The phases of one conversion, in the order the song file is written.
// The score's layout is checked in full before the song file is opened,
// so a malformed score never truncates an existing file; after that, a
// failure leaves the bytes written so far and no EV_END.
#include "converter/convert_song.h"

#include "converter/messages.h"

namespace {

convert_outcome failed(const char* message) { return convert_outcome{STATUS_FAILED, message}; }

// The song file is open: runs the phases that write it.
const char* write_song(ConversionState* state) {
  const convert_io* io = state->io;
  const uint8_t rhythm_flag = score_byte(state->score, ROL_MODE_BYTE) == 0 ? 1 : 0;
  if (!io->out_write(io->ctx, &rhythm_flag, 1)) return MSG_ERROR_WRITING_OUTPUT;

  if (!build_name_table(state)) return MSG_TOO_MANY_INSTRUMENTS;
  if (!io->out_write(io->ctx, &state->names.count, 1)) return MSG_ERROR_WRITING_OUTPUT;
  InstrumentRecord record;
  for (uint16_t k = 0; k < state->names.count; ++k) {
    if (const char* failure = load_instrument(state, state->names.entries[k], &record))
      return failure;
    if (!io->out_write(io->ctx, reinterpret_cast<const uint8_t*>(&record),
                       INSTRUMENT_RECORD_SIZE)) {
      return MSG_ERROR_WRITING_OUTPUT;
    }
  }

  if (const char* failure = write_event_stream(state, rhythm_flag)) return failure;
  const uint8_t end = EV_END;
  if (!io->out_write(io->ctx, &end, 1)) return MSG_ERROR_WRITING_OUTPUT;
  return 0;
}

}  // namespace

const char* score_size_failure(uint32_t length) {
  if ((length & 0xFFFF) == 0) return MSG_NO_MEMORY;
  if (length > 0xFFFF) return MSG_ERROR_READING_ROL;
  return 0;
}

convert_outcome convert_score(ConversionState* state, ScoreBytes score, uint16_t length,
                              const convert_io* io) {
  state->io = io;
  state->score = score;
  state->score_length = length;
  if (!build_score_index(state)) return failed(MSG_ERROR_READING_ROL);
  if (!io->out_open(io->ctx)) return failed(MSG_CANT_OPEN_OUTPUT);
  const char* failure = write_song(state);
  // A close that fails loses buffered bytes, so it counts as a failed
  // write; after an earlier failure the file is closed as it stands.
  bool closed = io->out_close(io->ctx);
  if (failure) return failed(failure);
  if (!closed) return failed(MSG_ERROR_WRITING_OUTPUT);
  return convert_outcome{STATUS_OK, MSG_OKAY};
}
