// A new score: the model's empty one, each voice given an instrument at
// tick 0, the first in-use instrument of the bank.
#include "scoremodel/blank_score.h"

#include "scoremodel/score_editor.h"

namespace scoremodel {

Score blank_score(const Bank& bank, bool rhythm, double tick_seconds) {
  ScoreEditor editor(new_score(rhythm, tick_seconds));
  for (const BankInstrument& ins : bank.instruments()) {
    if (!ins.in_use) continue;
    for (int v = 0; v < SONG_VOICES; ++v) editor.set_instrument(v, 0, ins.name, bank);
    break;
  }
  return editor.score();
}

}  // namespace scoremodel
