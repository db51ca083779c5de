// Test names from case names.
#include "tests/support/case_name.h"

namespace test_support {

std::string test_name_of(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') c = '_';
  }
  return name;
}

}  // namespace test_support
