// The MIDI reader and import on an arbitrary file. A refused file comes
// with a reason; a file read is imported with the example bank and its
// default map, every note-on either placed or counted as not placed, into
// a score that reads back and that rolconv converts against that bank.
#include <algorithm>
#include <vector>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "midiimport/midi_import.h"

namespace fuzz {

const char* run_midi(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  midiimport::MidiFile file;
  std::string why;
  if (!midiimport::read_midi(bytes.data(), bytes.size(), &file, &why))
    return why.empty() ? "a refused file came without a reason" : nullptr;
  static const std::vector<uint8_t> bank_bytes = rolwriter::write_bank(examples::example_bank());
  scoremodel::Bank bank;
  if (!bank.read(bank_bytes.data(), bank_bytes.size(), &why))
    return "the example bank does not read";
  for (bool real_time : {false, true}) {
    midiimport::ImportOptions options;
    options.real_time = real_time;
    options.bank = &bank;
    scoremodel::Score score;
    midiimport::ImportReport report;
    if (!midiimport::import_midi(file, options, &score, &report, &why))
      return why.find("65,535") == std::string::npos ? "an import failed other than by length"
                                                     : nullptr;
    uint64_t counted = report.notes;
    for (const midiimport::Loss* loss : report.losses()) counted += loss->count;
    const uint64_t note_ons = uint64_t(std::count_if(
        file.events.begin(), file.events.end(),
        [](const midiimport::MidiEvent& e) { return e.kind == midiimport::MidiKind::note_on; }));
    if (counted != note_ons) return "a note was neither placed nor counted";
    const std::vector<uint8_t> rol = scoremodel::write_score(score);
    scoremodel::Score back;
    if (!scoremodel::read_score(rol.data(), rol.size(), &back, &why))
      return "an imported score does not read";
    const memory_conversion c =
        convert_in_memory(rol.data(), rol.size(), bank_bytes.data(), bank_bytes.size());
    if (c.status != 0) return "rolconv refused an imported score";
  }
  return nullptr;
}

}  // namespace fuzz
