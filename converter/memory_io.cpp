// In-memory implementation of the converter's seam.
#include <algorithm>

#include "converter/convert_song.h"
#include "converter/converter_core.h"
#include "converter/messages.h"

namespace {

// Runs a whole conversion on byte vectors, with open, write and close failures the caller can set
// in advance. convert_in_memory points a memory_run at the inputs and at its own result; the
// callbacks get both back through ctx, reading from the one and recording in the other. Both are
// borrowed and must outlive the convert_score call.
struct memory_run {
  const memory_files* files;
  memory_conversion* result;
};

memory_run& run(void* ctx) { return *static_cast<memory_run*>(ctx); }

bool out_open(void* ctx) {
  memory_run& r = run(ctx);
  if (!r.files->output_opens) return false;
  r.result->output_created = true;
  r.result->song.clear();
  return true;
}

bool out_write(void* ctx, const uint8_t* bytes, uint16_t count) {
  memory_run& r = run(ctx);
  std::vector<uint8_t>& song = r.result->song;
  // Comparing first keeps the unsigned difference from wrapping. With capacity 10, 8 bytes stored
  // and count 5, room is 2: two bytes are kept and the write reports failure.
  size_t room = r.files->output_capacity > song.size() ? r.files->output_capacity - song.size() : 0;
  song.insert(song.end(), bytes, bytes + std::min<size_t>(count, room));
  return count <= room;
}

bool out_close(void* ctx) { return !run(ctx).files->output_close_fails; }

bool bank_open(void* ctx) {
  memory_run& r = run(ctx);
  if (!r.files->bank) return false;
  ++r.result->bank_opens;
  return true;
}

uint32_t bank_read_at(void* ctx, uint64_t position, uint8_t* into, uint32_t count) {
  if (run(ctx).files->bank_reader) return run(ctx).files->bank_reader(position, into, count);
  const std::vector<uint8_t>& bank = *run(ctx).files->bank;
  // Also keeps the subtraction below from wrapping. In a 100-byte bank, 20 bytes asked for at 90
  // give 10, at 100 none.
  if (position >= bank.size()) return 0;
  size_t n = std::min<size_t>(count, bank.size() - position);
  std::copy_n(bank.begin() + static_cast<ptrdiff_t>(position), n, into);
  return static_cast<uint32_t>(n);
}

void bank_close(void*) {}

void print(void* ctx, const char* text, uint16_t count) {
  run(ctx).result->printed.append(text, count);
}

}  // namespace

memory_conversion convert_in_memory(const memory_files& files) {
  memory_conversion result;
  memory_run r{&files, &result};
  convert_outcome outcome{STATUS_FAILED,
                          score_size_failure(static_cast<uint32_t>(files.score.size()))};
  // The cast above drops the high bits, so exactly 4 GiB would be judged as size 0; this overrides
  // that verdict.
  if (files.score.size() > 0xFFFFFFFFu) outcome.message = MSG_ERROR_READING_ROL;
  ConversionState state;  // holds the not-found message until it is printed
  if (!outcome.message) {
    // The score gets a buffer of exactly its own size, as the program's
    // does, so that a read past its end is caught by the sanitizers.
    std::vector<uint8_t> score(files.score);
    const convert_io io{&r,        out_open,     out_write,  out_close,
                        bank_open, bank_read_at, bank_close, print};
    outcome =
        convert_score(&state, ScoreBytes{score.data()}, static_cast<uint16_t>(score.size()), &io);
  }
  result.status = outcome.status;
  result.printed += outcome.message;
  return result;
}

memory_conversion convert_in_memory(const uint8_t* score, size_t score_size, const uint8_t* bank,
                                    size_t bank_size) {
  memory_files files;
  files.score.assign(score, score + score_size);
  // Sets the bank even when bank_size is 0: it then opens but yields no bytes, whereas an unset
  // bank fails to open.
  files.bank.emplace(bank, bank + bank_size);
  return convert_in_memory(files);
}
