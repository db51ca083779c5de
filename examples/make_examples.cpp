// Writes the example scores and their bank into a folder:
//   make_examples <folder>   ->  canon.rol, rhythm.rol, example.bnk
#include <cstdio>
#include <string>

#include "examples/notation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  bool ok =
      rolwriter::save_file(dir + "/canon.rol", rolwriter::write_score(examples::canon_score())) &&
      rolwriter::save_file(dir + "/rhythm.rol", rolwriter::write_score(examples::rhythm_score())) &&
      rolwriter::save_file(dir + "/example.bnk", rolwriter::write_bank(examples::example_bank()));
  if (!ok) {
    std::fprintf(stderr, "cannot write the examples into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
