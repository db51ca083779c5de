// What the page's editor must save, made by the score and bank models:
//   editor_reference tune BANK OUT.rol   the tune the editor test writes
//   editor_reference bank BANK OUT.bnk   the bank after its instrument edit
// Exit status 0 when written, 1 otherwise (the reason on standard error).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/editor_tune.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "tune") != 0 && std::strcmp(argv[1], "bank") != 0)) {
    std::fprintf(stderr, "usage: %s tune|bank BANK OUT\n", argv[0]);
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  scoremodel::Bank bank;
  std::string why;
  if (!bank.read(bytes.data(), bytes.size(), &why)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], why.c_str());
    return 1;
  }
  const std::vector<uint8_t> out = std::strcmp(argv[1], "tune") == 0
                                       ? testsupport::editor_tune(bank)
                                       : testsupport::edited_bank(bank);
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (out.empty() || !file) {
    std::fprintf(stderr, "%s: an edit was refused or the file not written\n", argv[3]);
    return 1;
  }
  return 0;
}
