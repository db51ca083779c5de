// The help and -v text of the options that pick out voices.
#include "tools/scrtool/voice_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tools/scrtool/numbers.h"

namespace scrtool {

namespace {

// The help's width.
constexpr size_t WIDTH = 79;

// `text` as lines of at most WIDTH columns, broken at spaces.
std::string wrapped(const std::string& text) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    // After the last word find gives npos, which min turns into the text's size; `at` then becomes
    // size + 1 and the loop ends.
    const size_t space = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, space - at);
    // The 1 is the joining space: after 70 columns a word of 8 still fits (79), one of 9 starts a
    // new line. A word longer than WIDTH is never split and overruns its line.
    if (!line.empty() && line.size() + 1 + word.size() > WIDTH) {
      out += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = space + 1;
  }
  return out + line + '\n';
}

std::string capitalised(std::string text) {
  // toupper is undefined for a negative char, hence the cast.
  if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string voices_details(bool stems) {
  std::string text =
      "--mute and --solo take the song's voice numbers: 0-8 in melodic mode; in rhythm "
      "mode 0-5, the bass drum 6, the snare drum 7, the tom-tom 8, the cymbal 9 and the "
      "hi-hat 10. A muted voice is left out of the chip's sum, so the others sound exactly "
      "as in the mix; with both, the voices of --solo sound but those of --mute. " +
      capitalised(rendering::SHARED_OPERATORS) + ".";
  // The leading space parts this from the sentence before, as wrapped breaks only at spaces.
  if (stems)
    text +=
        " --stems writes, instead of OUT, one file per voice that sounds (of a song the "
        "voices of its mode, of a VGM file 0-10), named after OUT with the voice's number "
        "before the extension: out.wav gives out-voice0.wav, out-voice1.wav and so on.";
  return wrapped(text);
}

void show_voices(const Subcommand& command, uint16_t voices, uint16_t muted, bool rhythm,
                 bool picked) {
  // `muted` may name voices the input lacks, so both lists are masked with `voices`: 0x1FF with
  // 0x201 muted leaves 0x1FE sounding and reports only voice 0 as muted; with 0x200 alone, all
  // sound.
  const uint16_t sounding = voices & uint16_t(~muted);
  const std::string text = (muted & voices) == 0 ? "all sound"
                                                 : voice_list_text(sounding) + " sound, " +
                                                       voice_list_text(muted & voices) + " muted";
  std::fprintf(stderr, "scrtool %s: voices: %s\n", command.name, text.c_str());
  if (rhythm && picked)
    std::fprintf(stderr, "scrtool %s: shared operators: %s\n", command.name,
                 rendering::SHARED_OPERATORS);
}

}  // namespace scrtool
