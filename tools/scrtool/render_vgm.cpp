// scrtool render FILE.vgm: the settings of a VGM rendering checked and
// handed to vgmplay.
#include "tools/scrtool/render_vgm.h"

#include "vgmplay/vgm_player.h"

namespace scrtool {

bool is_vgm_path(const std::string& path) {
  // Without this check a shorter path would wrap the unsigned subtraction below and make substr
  // throw.
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // Only the copied extension is lowered, so "TUNE.VGM" matches as well.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".vgm";
}

// Settings that do not fit a VGM input end as usage errors before any rendering starts; a failed
// rendering returns EXIT_INVALID with the player's message.
int render_vgm_input(const Subcommand& c, const rendering::RenderSettings& settings, bool dac) {
  if (settings.kind == soundfiles::OutputKind::vgm) {
    return usage_error(c, "a VGM file renders to WAV or FLAC, not to VGM");
  }
  if (settings.seconds > 0 || settings.fade > 0) {
    return usage_error(c, "--seconds and --fade do not apply to a VGM file; --loops does");
  }
  vgmplay::VgmRenderSettings v;
  v.vgm_path = settings.song_path;
  v.out_path = settings.out_path;
  v.kind = settings.kind;
  // Zero stands for an unset value in both settings: a rate of 0 selects the native rate, and a
  // loop count of 0 becomes 1.
  v.rate = settings.rate == 0 ? vgmplay::NATIVE_RATE : settings.rate;
  v.loops = settings.loops > 0 ? settings.loops : 1;
  v.dac_rounding = dac;
  const vgmplay::VgmRenderOutcome outcome = vgmplay::render_vgm_file(v);
  return outcome.ok ? EXIT_DONE : fail(c, EXIT_INVALID, outcome.error);
}

}  // namespace scrtool
