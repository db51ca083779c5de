// What `scrtool info` says of a score and of a bank, as text and as JSON.
// A score: its mode, the voices that play with their notes, its length in
// ticks and in seconds at the player's rate, the instruments it names
// (and, given a bank, whether each is in it), and what conversion drops:
// the tempo events and the tempos they set, and each voice's volume and
// pitch events. A bank: each instrument's name and every field.
#ifndef SCOREMODEL_SUMMARY_H
#define SCOREMODEL_SUMMARY_H

#include <nlohmann/json.hpp>
#include <string>

#include "scoremodel/bank_model.h"
#include "scoremodel/rol_score.h"

namespace scoremodel {

using Json = nlohmann::ordered_json;

// `bank` may be null: then nothing is said of the instruments' presence.
Json score_summary_json(const Score& score, const Bank* bank);
std::string score_summary_text(const Score& score, const Bank* bank);

Json bank_summary_json(const Bank& bank);
std::string bank_summary_text(const Bank& bank);

}  // namespace scoremodel

#endif
