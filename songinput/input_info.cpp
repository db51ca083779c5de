// info's choice by kind, and what it says of a score or a bank: that it
// is one, how rolconv converts it, and the score model's summary of it.
#include "songinput/input_info.h"

#include <cstdio>

#include "converter/bank_format.h"
#include "hostio/file_name.h"
#include "hostio/visible_text.h"
#include "scoremodel/summary.h"
#include "songinput/info_json.h"
#include "songinput/song_info.h"
#include "songinput/vgm_info.h"

namespace songinput {

namespace {

// The score model's summary of the score or bank, as text or JSON; none
// when the model does not read it.
bool summary_of(const InputFile& file, bool score, const scoremodel::Bank* bank, std::string* text,
                Json* j) {
  std::string why;
  if (score) {
    scoremodel::Score s;
    if (!scoremodel::read_score(file.bytes.data(), file.bytes.size(), &s, &why)) return false;
    *text = scoremodel::score_summary_text(s, bank);
    *j = scoremodel::score_summary_json(s, bank);
  } else {
    scoremodel::Bank b;
    if (!b.read(file.bytes.data(), file.bytes.size(), &why)) return false;
    *text = scoremodel::bank_summary_text(b);
    *j = scoremodel::bank_summary_json(b);
  }
  return true;
}

bool print_score_or_bank(const std::string& path, const InputFile& file, bool json,
                         const scoremodel::Bank* bank) {
  const bool score = file.kind == InputKind::score;
  std::string summary_text;
  Json summary;
  const bool summarized = summary_of(file, score, bank, &summary_text, &summary);
  const std::string song = hostio::stem(path) + ".scr";
  const std::string how =
      score ? "rolconv " + path + " " + song + " BANK.bnk" : "rolconv SCORE.rol SONG.scr " + path;
  const unsigned names =
      score ? 0 : unsigned(file.bytes[BANK_HEADER] | file.bytes[BANK_HEADER + 1] << 8);
  if (json) {
    Json j;
    j["file"] = path;
    j["bytes"] = file.size;
    j["format"] = score ? "rol_score" : "instrument_bank";
    if (!score) j["instrument_names"] = names;
    j["convert"] = how;
    if (summarized) j[score ? "score" : "bank"] = summary;
    print_json(j);
    return true;
  }
  std::printf("file: %s, %llu bytes\n", hostio::visible_text(path).c_str(),
              static_cast<unsigned long long>(file.size));
  if (score) {
    std::printf("format: ROL score, not a song: the player plays the song rolconv makes of it\n");
    std::printf("convert it: %s\n", hostio::visible_text(how).c_str());
  } else {
    std::printf(
        "format: instrument bank of %u instrument names, not a song: rolconv takes a "
        "score's instruments from it\n",
        names);
    std::printf("convert with it: %s\n", hostio::visible_text(how).c_str());
  }
  // Names in a score or bank may hold control bytes: each line escaped.
  for (size_t at = 0; at < summary_text.size();) {
    const size_t end = summary_text.find('\n', at);
    std::printf("%s\n", hostio::visible_text(summary_text.substr(at, end - at)).c_str());
    at = end + 1;
  }
  return true;
}

}  // namespace

bool print_input_info(const std::string& path, const InputFile& file, bool json,
                      const scoremodel::Bank* bank) {
  switch (file.kind) {
    case InputKind::vgm: return print_vgm_info(path, file, json);
    case InputKind::score:
    case InputKind::bank: return print_score_or_bank(path, file, json, bank);
    case InputKind::song: break;
  }
  return print_song_info(path, file, json);
}

}  // namespace songinput
