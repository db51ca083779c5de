// Text of every message the converter prints, in one table.
#include "convert_messages.h"

#include <stdio.h>
#include <string.h>

namespace {

// printf formats of the messages, indexed by ConvertMessage.
const char* const message_formats[] = {
    "",
    "Look, here's how it goes:\n  %s <input file> <output_file> <bank_file>\n",
    "Can't open .rol file.\n",
    "Not enough memory. (or .rol file too big)\n",
    "Error reading .rol\n",
    "Can't open output file.\n",
    "Error writing output file.\n",
    "Can't find bank file.\n",
    "Error reading bank file.\n",
    "Instrument: %s not found in bank file.\n",
    "Arrggghh!\n",
    "Too many instruments in .rol file.\n",
    "Searching for %s...\n",
    "Okey dokey.\n",
};

}  // namespace

// The enumerator is used directly as the table index with no range check, so the two lists must
// keep the same order: MSG_NOT_FOUND is 9 and picks entry 9.
const char* message_format(ConvertMessage m) { return message_formats[m]; }

void format_message(ConvertMessage m, const char* name, char* out, uint16_t out_size) {
  // Formats without %s ignore the extra argument; a null name prints as empty text. Output longer
  // than out_size - 1 characters is cut and still zero-terminated.
  snprintf(out, out_size, message_formats[m], name ? name : "");
}

ConvertResult convert_failure(ConvertMessage m, const char* name) {
  ConvertResult r;
  r.status = EXIT_FAILURE_STATUS;
  format_message(m, name, r.text, sizeof r.text);
  return r;
}
