// Scores and banks shared by the converter's tests, built with the writer
// from tables in code.
#ifndef TESTS_CONVERTER_FIXTURES_H
#define TESTS_CONVERTER_FIXTURES_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "tools/rolwriter/rolwriter.h"

using Bytes = std::vector<uint8_t>;

// Bank of the test instruments PIANO, FLUTE, BASS, ORGAN, in that order;
// the data record of entry k holds byte b = 16 * k + b + 1.
rolwriter::Bank test_bank();
Bytes test_bank_bytes();

// The song file record of bank entry k of test_bank().
std::array<uint8_t, 28> test_record(int k);

// A melodic score with PIANO on voice 0 (notes 60, 62 of 4 ticks) and a
// rest of 2 and note 67 of 6 ticks on voice 1: the worked example.
rolwriter::Score worked_example_score();

// Its song file, 55 bytes, spelled out.
Bytes worked_example_song();

Bytes bytes_of(const rolwriter::Score& score);
Bytes concat(std::initializer_list<Bytes> parts);

#endif
