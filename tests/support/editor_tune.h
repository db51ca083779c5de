// The short tune the browser tests write in the page's editor, made here
// by the same edits through the score model: the page's saved score must
// be this score's bytes, and the DOSBox tests convert and play it under
// DOS. Also the instrument edit the page's test makes, on a bank.
#ifndef TESTS_SUPPORT_EDITOR_TUNE_H
#define TESTS_SUPPORT_EDITOR_TUNE_H

#include <stdint.h>

#include <vector>

#include "scoremodel/bank_model.h"

namespace testsupport {

// The tune's score file, written with the bank's instruments (the
// example bank's first instrument on every voice, STRINGS on voice 1);
// empty when an edit is refused.
std::vector<uint8_t> editor_tune(const scoremodel::Bank& bank);

// The bank after the page test's instrument edits (FLUTE's carrier attack
// 9 and feedback 2, renamed FLUTE2, copied as FLUTE3); empty when refused.
std::vector<uint8_t> edited_bank(scoremodel::Bank bank);

}  // namespace testsupport

#endif
