// The converter's fixed messages, and the result a phase hands back to the
// frame: nothing but a message (with its instrument name, where it has one)
// and the exit status that goes with it.
#ifndef CONVERTER_CONVERT_MESSAGES_H
#define CONVERTER_CONVERT_MESSAGES_H

#include <stdint.h>

enum ConvertMessage : uint8_t {
  MSG_NONE = 0,
  MSG_USAGE,
  MSG_ROL_OPEN,
  MSG_ROL_MEMORY,
  MSG_ROL_READ,
  MSG_OUTPUT_OPEN,
  MSG_OUTPUT_WRITE,
  MSG_BANK_OPEN,
  MSG_BANK_READ,
  MSG_NOT_FOUND,
  MSG_NOT_IN_TABLE,
  MSG_TOO_MANY,
  MSG_SEARCHING,
  MSG_DONE,
};

enum : uint8_t { EXIT_OK = 0, EXIT_FAILURE_STATUS = 255 };

// Longest formatted message: the not-found line with an 8-byte name.
enum : uint16_t { MESSAGE_TEXT_SIZE = 64 };

struct ConvertResult {
  uint8_t status;                    // EXIT_OK or EXIT_FAILURE_STATUS
  char text[MESSAGE_TEXT_SIZE];      // the line to print; empty on success
};

// The printf format of message m.
const char* message_format(ConvertMessage m);

// Formats message m (name fills the %s of the messages that carry one).
void format_message(ConvertMessage m, const char* name, char* out, uint16_t out_size);

// A failure result carrying message m.
ConvertResult convert_failure(ConvertMessage m, const char* name);

#endif
