// Text from files and names as a terminal should get it: a tag or a file
// name may hold control characters (ESC, a C1 CSI, a newline), which would
// move the cursor, change the terminal's state or forge a line of output.
// Text output shows them escaped instead; the bytes stay as they are where
// they are data (a JSON string escapes them itself, a file keeps them).
#ifndef HOSTIO_VISIBLE_TEXT_H
#define HOSTIO_VISIBLE_TEXT_H

#include <string>

namespace hostio {

// `text` with each C0 control (U+0000-U+001F), DEL and C1 control
// (U+0080-U+009F, as UTF-8) shown as an escape: \n, \r, \t, \xHH for the
// other C0 controls and DEL, \u00HH for a C1 control; a backslash shows as
// \\ so that an escape is never ambiguous. Every other byte is kept.
std::string visible_text(const std::string& text);

}  // namespace hostio

#endif
