// The whole conversion in memory on an arbitrary score and bank. A run
// must end in one of two ways: status 255 with the "Searching for" lines
// of the names looked up (control bytes shown as '?') and one fixed
// failure line that fits where it stands, the song file holding what was
// written before; or status 0 with one "Searching for" line per distinct
// name, "Okey dokey.", and a song file that the song file check accepts
// (notes of 108 or more and a size beyond the player's heap are only
// warnings there).
#include <cstring>
#include <string>
#include <vector>

#include "converter/converter_core.h"
#include "converter/messages.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "songdata/song_format.h"
#include "songinput/song_check.h"

namespace fuzz {

namespace {

constexpr size_t SCORE_LENGTH_PREFIX = 2;
constexpr size_t MODE_BYTE = 53;
constexpr size_t LONGEST_NAME = 8;
const std::string SEARCHING = "Searching for ";
const std::string SEARCHING_END = "...\n";
const std::string NOT_FOUND_START = "Instrument: ";
const std::string NOT_FOUND_END = " not found in bank file.\n";

// Failure lines that can follow no lookup: the score cannot be loaded or
// indexed, or it names more instruments than the table holds.
const char* const SCORE_FAILURES[] = {MSG_NO_MEMORY, MSG_ERROR_READING_ROL,
                                      MSG_TOO_MANY_INSTRUMENTS};
// Bytes in the song file when the names are found to be too many: the
// rhythm flag alone, since the count follows the table.
constexpr size_t RHYTHM_FLAG_ONLY = 1;

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

struct Printed {
  std::vector<std::string> names;  // the names of the "Searching for" lines
  std::string last;                // the line after them
};

// Splits the text into "Searching for" lines and the last line. Names are
// at most 8 bytes of anything, so a name may hold "...\n" itself: every
// split that reads to an allowed last line is tried.
bool split_printed(const std::string& text, size_t at, Printed& p,
                   bool (*last_line_fits)(const Printed&)) {
  p.last = text.substr(at);
  if (last_line_fits(p)) return true;
  if (text.compare(at, SEARCHING.size(), SEARCHING) != 0) return false;
  const size_t name_at = at + SEARCHING.size();
  for (size_t n = 0; n <= LONGEST_NAME && name_at + n + SEARCHING_END.size() <= text.size(); ++n) {
    if (text.compare(name_at + n, SEARCHING_END.size(), SEARCHING_END) != 0) continue;
    p.names.push_back(text.substr(name_at, n));
    if (split_printed(text, name_at + n + SEARCHING_END.size(), p, last_line_fits)) return true;
    p.names.pop_back();
  }
  return false;
}

bool success_line_fits(const Printed& p) { return p.last == MSG_OKAY; }

bool failure_line_fits(const Printed& p) {
  if (p.names.empty()) {
    for (const char* line : SCORE_FAILURES) {
      if (p.last == line) return true;
    }
    return false;
  }
  // After a lookup: the bank cannot be read, or the name is not in it.
  return p.last == MSG_ERROR_READING_BANK ||
         p.last == NOT_FOUND_START + p.names.back() + NOT_FOUND_END;
}

// A name prints with '?' for each control byte, so one that shows a '?'
// may stand for several names; only names without it must all differ.
const char* check_names(const Printed& p) {
  for (size_t i = 0; i < p.names.size(); ++i) {
    for (char c : p.names[i]) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a name printed a control byte";
    }
    if (p.names[i].find('?') != std::string::npos) continue;
    for (size_t j = 0; j < i; ++j) {
      if (p.names[j].find('?') == std::string::npos && same_name(p.names[i], p.names[j])) {
        return "one name was looked up twice";
      }
    }
  }
  return nullptr;
}

}  // namespace

const char* run_converter(const uint8_t* data, size_t size) {
  if (size < SCORE_LENGTH_PREFIX) return nullptr;
  size_t score_size = size_t(data[0] | (data[1] << 8));
  const uint8_t* score = data + SCORE_LENGTH_PREFIX;
  const size_t rest = size - SCORE_LENGTH_PREFIX;
  if (score_size > rest) score_size = rest;
  const uint8_t* bank = score + score_size;
  const size_t bank_size = rest - score_size;

  const memory_conversion run = convert_in_memory(score, score_size, bank, bank_size);
  Printed printed;
  if (run.status == STATUS_OK) {
    if (!split_printed(run.printed, 0, printed, success_line_fits)) {
      return "a successful run printed other than its lookups and the closing line";
    }
    if (const char* broken = check_names(printed)) return broken;
    if (!run.output_created) return "a successful run created no song file";
    const songinput::song_check::Result check =
        songinput::song_check::check(run.song.data(), run.song.size());
    if (!check.valid) return "a successful run wrote a song file that breaks the format's rules";
    const uint8_t rhythm = score[MODE_BYTE] == 0 ? 1 : 0;
    if (run.song[SONG_RHYTHM_FLAG] != rhythm)
      return "the rhythm flag does not follow the mode byte";
    if (run.song[SONG_INSTRUMENT_COUNT] != printed.names.size()) {
      return "the instrument count differs from the names looked up";
    }
    if (size_t(run.bank_opens) != printed.names.size())
      return "the bank was opened other than once per name";
    return nullptr;
  }
  if (run.status != STATUS_FAILED) return "the exit status is neither 0 nor 255";
  if (!split_printed(run.printed, 0, printed, failure_line_fits)) {
    return "a failed run printed other than its lookups and one fixed failure line";
  }
  if (const char* broken = check_names(printed)) return broken;
  if (printed.last == MSG_TOO_MANY_INSTRUMENTS) {
    if (!run.output_created || run.song.size() != RHYTHM_FLAG_ONLY) {
      return "too many names left other than the rhythm flag";
    }
    return nullptr;
  }
  if (printed.names.empty()) {
    // The score was refused before the song file was touched.
    if (run.output_created) return "a refused score still created the song file";
    return nullptr;
  }
  // A failed lookup: the song file holds the rhythm flag, the count and
  // the records of the names found before it.
  const size_t found = printed.names.size() - 1;
  if (!run.output_created) return "a lookup ran without a song file";
  if (run.song.size() != SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE * found) {
    return "a failed lookup left other than the records found before it";
  }
  if (run.song[SONG_INSTRUMENT_COUNT] < printed.names.size()) {
    return "more names were looked up than the instrument count";
  }
  return nullptr;
}

}  // namespace fuzz
