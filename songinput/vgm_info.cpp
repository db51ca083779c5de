// What a VGM file holds and what render makes of it.
#include "songinput/vgm_info.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "chip/chip_rate.h"
#include "hostio/visible_text.h"
#include "songinput/info_json.h"
#include "songtime/limits.h"
#include "soundfiles/vgm_format.h"
#include "vgmplay/vgm_input.h"
#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"

namespace songinput {

namespace {

// Gathers what is known of a VGM input into one summary, then prints it as text or JSON. The
// refusal string carries the verdict: unpacking, reading and the playing check are each handed it
// or set it, and both printers and the returned result take an empty one to mean that render plays
// the file. An input past the size bound skips the gathering and is printed from the summary's
// defaults.
const char* tag_name(size_t i) { return soundfiles::gd3_field_name(soundfiles::Gd3Field(i)); }

struct VgmSummary {
  size_t file_bytes = 0;
  bool too_long = false;  // past the bound: not read
  bool compressed = false;
  size_t vgm_bytes = 0;  // after decompression
  bool read = false;     // the stream checks out
  // Its data pointer is null once summarize_vgm returns, so the printers may use only the other
  // members.
  vgmplay::VgmStream stream;
  std::string fields[soundfiles::GD3_FIELDS];
  bool has_tags = false;
  std::string refusal;  // why render would not play it; "" when it would
};

// Works in stages, each filling more of the summary, so a file refused late still shows what the
// earlier stages found.
VgmSummary summarize_vgm(const InputFile& file) {
  VgmSummary s;
  s.file_bytes = file.bytes.size();
  s.compressed = vgmplay::is_gzip(file.bytes.data(), file.bytes.size());
  std::vector<uint8_t> unpacked;
  // The result may point into `unpacked`, which therefore has to live as long as `bytes` is used.
  // On null, vgm_bytes stays 0 and read stays false.
  const std::vector<uint8_t>* packed_or_not =
      vgmplay::unpack_vgm(file.bytes, songtime::MAX_VGM_BYTES, unpacked, s.refusal);
  if (!packed_or_not) return s;
  const std::vector<uint8_t>& bytes = *packed_or_not;
  s.vgm_bytes = bytes.size();
  s.read = vgmplay::read_vgm(bytes.data(), bytes.size(), s.stream, s.refusal);
  std::string no_tags;
  // Tags are looked for even when the stream was refused. Their own error goes to no_tags, so that
  // a file without tags is not taken for one that render refuses.
  s.has_tags = vgmplay::read_gd3(bytes.data(), bytes.size(), s.stream, s.fields, no_tags);
  // Asked only after a good read; otherwise the assignment would replace the reason read_vgm gave.
  if (s.read) s.refusal = vgmplay::playing_refusal(s.stream, 1);
  s.stream.data = nullptr;  // the bytes go with this function
  return s;
}

double vgm_seconds(uint64_t samples) { return double(samples) / double(soundfiles::VGM_RATE); }
// Rounds to whole microseconds for JSON: 1.23456789 becomes 1.234568.
double rounded(double seconds) { return std::round(seconds * 1e6) / 1e6; }

// "1.51" for 0x151: the version's digits are BCD.
std::string version_text(uint32_t v) {
  // The two-digit minor part keeps its leading zero, so 0x105 gives "1.05".
  char text[16];
  std::snprintf(text, sizeof text, "%x.%02x", v >> 8, v & 0xFF);
  return text;
}

// The loop runs to the end of the stream: 1,000 samples looping from 400 give 600. Call it only
// for a looped stream.
uint64_t loop_length(const vgmplay::VgmStream& s) { return s.length - s.loop_sample; }

void print_text(const std::string& path, const VgmSummary& s) {
  const vgmplay::VgmStream& v = s.stream;
  if (s.too_long) {
    std::printf("file: %s, more than %zu bytes\n", hostio::visible_text(path).c_str(),
                songtime::MAX_VGM_BYTES);
  } else {
    std::printf("file: %s, %zu bytes", hostio::visible_text(path).c_str(), s.file_bytes);
    // vgm_bytes is still 0 when unpacking failed, and then no unpacked size is claimed.
    if (s.compressed && s.vgm_bytes > 0) std::printf(" (gzip, %zu bytes unpacked)", s.vgm_bytes);
    std::printf("\n");
  }
  if (v.version != 0) std::printf("format: VGM version %s\n", version_text(v.version).c_str());
  if (v.clock != 0) {
    // The second-chip flag shares the clock's word and is masked off, or it would add
    // 1,073,741,824 to the Hz shown.
    std::printf("chip: YM3812 at %u Hz%s\n", v.clock & ~soundfiles::VGM_DUAL_CHIP_BIT,
                v.clock & soundfiles::VGM_DUAL_CHIP_BIT ? ", two of them" : "");
  }
  if (s.read) {
    std::printf("length: %llu samples, %.2f s\n", (unsigned long long)v.length,
                vgm_seconds(v.length));
    if (v.looped) {
      std::printf("loop: from sample %llu, %llu samples, %.2f s\n",
                  (unsigned long long)v.loop_sample, (unsigned long long)loop_length(v),
                  vgm_seconds(loop_length(v)));
    } else {
      std::printf("loop: none\n");
    }
    std::printf("register writes: %llu (%llu in the looped part)\n", (unsigned long long)v.writes,
                (unsigned long long)v.loop_writes);
  }
  if (s.has_tags) {
    for (size_t i = 0; i < soundfiles::GD3_FIELDS; ++i) {
      if (!s.fields[i].empty())
        std::printf("%s: %s\n", tag_name(i), hostio::visible_text(s.fields[i]).c_str());
    }
  } else if (!s.too_long) {
    // Nothing is said of the tags of an input past the bound, as they were not looked for.
    std::printf("tags: none\n");
  }
  if (s.refusal.empty()) {
    // Counted in chip samples, so it is divided by the chip's rate and not by the 44,100 Hz of the
    // lengths above.
    const uint64_t samples = vgmplay::played_length(v, 1);
    std::printf("render: plays it, %llu chip samples, %.2f s\n", (unsigned long long)samples,
                double(samples) / chip::SAMPLE_RATE);
  } else {
    std::printf("render: refuses it: %s\n", hostio::visible_text(s.refusal).c_str());
  }
}

void print_vgm_json(const std::string& path, const VgmSummary& s) {
  const vgmplay::VgmStream& v = s.stream;
  Json j;
  j["file"] = path;
  j["bytes"] = s.too_long ? Json(nullptr) : Json(s.file_bytes);
  j["too_long"] = s.too_long;
  j["format"] = "vgm";
  j["compressed"] = s.compressed;
  j["vgm_bytes"] = s.vgm_bytes;
  j["version"] = v.version != 0 ? Json(version_text(v.version)) : Json(nullptr);
  j["chip"] = v.clock != 0 ? Json("YM3812") : Json(nullptr);
  j["clock"] = v.clock != 0 ? Json(v.clock & ~soundfiles::VGM_DUAL_CHIP_BIT) : Json(nullptr);
  j["two_chips"] = (v.clock & soundfiles::VGM_DUAL_CHIP_BIT) != 0;
  if (s.read) {
    j["length"] = {{"samples", v.length}, {"seconds", rounded(vgm_seconds(v.length))}};
    if (v.looped) {
      j["loop"] = {{"from_sample", v.loop_sample},
                   {"samples", loop_length(v)},
                   {"seconds", rounded(vgm_seconds(loop_length(v)))}};
    } else {
      j["loop"] = nullptr;
    }
    j["writes"] = v.writes;
    j["loop_writes"] = v.loop_writes;
  } else {
    // The same keys as in the other branch, as nulls, so a consumer finds them whether or not the
    // stream was read.
    j["length"] = nullptr;
    j["loop"] = nullptr;
    j["writes"] = nullptr;
    j["loop_writes"] = nullptr;
  }
  Json tags = Json::object();
  if (s.has_tags) {
    // Empty fields are kept here, while the text form leaves them out.
    for (size_t i = 0; i < soundfiles::GD3_FIELDS; ++i) tags[tag_name(i)] = s.fields[i];
  }
  j["tags"] = s.has_tags ? tags : Json(nullptr);
  j["renders"] = s.refusal.empty();
  j["refused"] = s.refusal.empty() ? Json(nullptr) : Json(s.refusal);
  print_json(j);
}

}  // namespace

bool print_vgm_info(const std::string& path, const InputFile& file, bool json) {
  VgmSummary s;
  if (file.too_long) {
    s.too_long = true;
    s.refusal = file.error;
  } else {
    s = summarize_vgm(file);
  }
  if (json) {
    print_vgm_json(path, s);
  } else {
    print_text(path, s);
  }
  return s.refusal.empty();
}

}  // namespace songinput
