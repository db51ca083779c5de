// The names of the GD3 tag's fields.
#include "soundfiles/vgm_format.h"

namespace soundfiles {

const char* gd3_field_name(Gd3Field field) {
  // clang-format off
  static const char* const names[GD3_FIELDS] = {
      "title",  "title_japanese",  "game",   "game_japanese",   "system", "system_japanese",
      "author", "author_japanese", "date",   "made_by",         "notes",
  };
  // clang-format on
  return names[size_t(field)];
}

}  // namespace soundfiles
