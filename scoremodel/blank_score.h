// The score a new piece of music starts from: empty, in the mode asked,
// every voice starting on the bank's first instrument, so that a note
// written on any voice sounds and the score converts with that bank.
#ifndef SCOREMODEL_BLANK_SCORE_H
#define SCOREMODEL_BLANK_SCORE_H

#include "scoremodel/bank_model.h"
#include "scoremodel/rol_score.h"

namespace scoremodel {

// Empty (no instruments) when the bank has none.
Score blank_score(const Bank& bank, bool rhythm, double tick_seconds);

}  // namespace scoremodel

#endif
