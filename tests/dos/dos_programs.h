// The DOS build's products as the tests use them: the programs to copy
// onto drive C:, the symbols of their ELF twins, and the reports of the
// MEMINFO and TICKWAIT test programs.
#ifndef TESTS_DOS_DOS_PROGRAMS_H
#define TESTS_DOS_DOS_PROGRAMS_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Copies SCRPLAY.COM, ROLCONV.COM and the named test programs (MEMINFO,
// TICKWAIT, ...) from the DOS build into `drive_c`.
void install_programs(const std::filesystem::path& drive_c,
                      const std::vector<std::string>& test_programs);

// Lines that run SCRPLAY (with `arguments`) in the folder `folder` of
// drive C:, with its output in OUT.TXT and its exit status in EL.TXT
// there.
std::vector<std::string> scrplay_in(const std::string& folder, const std::string& arguments = "");

// The symbol table of SCRPLAY.elf: name -> value.
std::map<std::string, uint32_t> scrplay_symbols();

struct MemoryBlock {
  uint16_t segment = 0;  // of the block's control block
  uint16_t owner = 0;    // program segment prefix, 0 = free
  uint16_t paragraphs = 0;
  std::string name;
};

struct MemoryReport {
  long free_paragraphs = -1;
  std::vector<MemoryBlock> blocks;
  std::map<int, std::string> vectors;  // "SSSS:OOOO"
};

MemoryReport parse_meminfo(const std::string& text);

// The block named `name` (the program block of a resident program).
const MemoryBlock* find_block(const MemoryReport& report, const std::string& name);

// The words of a line that starts with `key` in a report, after the key.
std::vector<long> report_numbers(const std::string& text, const std::string& key);

// Text with DOS line ends and trailing blanks removed.
std::string trimmed(std::string text);

#endif
