// Paths of the DOS build, ELF symbols and test program reports.
#include "tests/dos/dos_programs.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/dos/dosbox_session.h"

#ifndef SCR_DOS_BUILD_DIR
// Links the tests on the host to the DOS build: it puts programs on the emulated drive, composes
// the command lines that run the player, and turns its symbol table and the printed reports into
// values. Programs and symbols come from the same build folder, so addresses looked up in the ELF
// file belong with the program copied from there. The report readers keep no state and work on
// text already fetched from the drive.
#define SCR_DOS_BUILD_DIR "dos"
#endif

// Existing copies are replaced, so a reused drive gets the current build. A program missing from
// the build throws here, before any session depends on it.
void install_programs(const std::filesystem::path& drive_c,
                      const std::vector<std::string>& test_programs) {
  std::filesystem::path build = SCR_DOS_BUILD_DIR;
  for (const char* program : {"SCRPLAY.COM", "ROLCONV.COM"}) {
    std::filesystem::copy_file(build / program, drive_c / program,
                               std::filesystem::copy_options::overwrite_existing);
  }
  for (const std::string& name : test_programs) {
    std::filesystem::copy_file(build / "testprogs" / (name + ".COM"), drive_c / (name + ".COM"),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The arguments are joined directly to the program name, so they must bring their own leading
// space: " A.SCR" gives "\SCRPLAY A.SCR > OUT.TXT". The status lines come straight after, since
// another program run between them would replace the errorlevel.
std::vector<std::string> scrplay_in(const std::string& folder, const std::string& arguments) {
  std::vector<std::string> lines = {"cd \\" + folder, "\\SCRPLAY" + arguments + " > OUT.TXT"};
  for (const std::string& line : record_errorlevel("EL.TXT")) lines.push_back(line);
  return lines;
}

std::map<std::string, uint32_t> scrplay_symbols() {
  // ELF32, little-endian: the section headers lead to .symtab and the
  // string table it names.
  std::string elf = read_text(std::filesystem::path(SCR_DOS_BUILD_DIR) / "SCRPLAY.elf");
  auto u16 = [&](size_t at) {
    // Copying avoids misaligned reads; the bytes are taken in the host's order, so the host must
    // be little-endian too.
    uint16_t v;
    std::memcpy(&v, elf.data() + at, 2);
    return v;
  };
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, elf.data() + at, 4);
    return v;
  };
  std::map<std::string, uint32_t> symbols;
  const char elf_magic[] = {0x7F, 'E', 'L', 'F'};
  // An ELF32 header takes 52 bytes; a shorter file or one without the magic yields an empty map.
  if (elf.size() < 52 || elf.compare(0, 4, elf_magic, 4) != 0) return symbols;
  uint32_t shoff = u32(32);
  uint16_t shentsize = u16(46), shnum = u16(48);
  for (uint16_t i = 0; i < shnum; ++i) {
    size_t sh = shoff + static_cast<size_t>(i) * shentsize;
    if (u32(sh + 4) != 2) continue;  // SHT_SYMTAB
    uint32_t offset = u32(sh + 16), size = u32(sh + 20), link = u32(sh + 24),
             entsize = u32(sh + 36);
    size_t strtab = u32(shoff + static_cast<size_t>(link) * shentsize + 16);
    // A symbol entry opens with its name's offset in the string table, then its value. Nameless
    // entries are skipped, and of symbols sharing a name the last one stays.
    for (uint32_t at = offset; at + entsize <= offset + size; at += entsize) {
      std::string name = elf.c_str() + strtab + u32(at);
      if (!name.empty()) symbols[name] = u32(at + 4);
    }
  }
  return symbols;
}

// The first word of a line selects its form, and lines with other keys are ignored. Segments,
// owners and vector numbers are hexadecimal, so "vec 21" is stored under 33, while paragraph
// counts are decimal. A missing hexadecimal word makes stoul throw.
MemoryReport parse_meminfo(const std::string& text) {
  MemoryReport report;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "free") {
      words >> report.free_paragraphs;
    } else if (key == "mcb") {
      MemoryBlock block;
      std::string segment, owner;
      words >> segment >> owner >> block.paragraphs >> block.name;
      block.segment = static_cast<uint16_t>(std::stoul(segment, nullptr, 16));
      block.owner = static_cast<uint16_t>(std::stoul(owner, nullptr, 16));
      report.blocks.push_back(block);
    } else if (key == "vec") {
      std::string number, address;
      words >> number >> address;
      report.vectors[static_cast<int>(std::stoul(number, nullptr, 16))] = address;
    }
  }
  return report;
}

// The pointer leads into the report, so it is valid only while that report lives unchanged. The
// first match wins; null means none.
const MemoryBlock* find_block(const MemoryReport& report, const std::string& name) {
  for (const MemoryBlock& block : report.blocks) {
    if (block.name == name) return &block;
  }
  return nullptr;
}

// Only the first line with the key is read, and the key must be the whole first word.
std::vector<long> report_numbers(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != key) continue;
    std::vector<long> numbers;
    std::string word;
    while (words >> word) {
      // Words such as units make stol throw and are passed over, leaving just the numbers in
      // order.
      try {
        numbers.push_back(std::stol(word));
      } catch (const std::exception&) {
      }
    }
    return numbers;
  }
  return {};
}

// Only the end of the text is stripped; line ends inside it stay.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}
