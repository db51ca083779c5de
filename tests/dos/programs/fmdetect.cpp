// FMDETECT: runs the FM driver's chip detection (its timer test, about
// 4.4 seconds of BIOS ticks through clock()) and reports
//   detect <1 if an OPL2 answered at 0x388, else 0>
#include "fmdriver/fm_driver.h"
#include "tests/dos/programs/test_io.h"

extern "C" void fmdetect_main() {
  put_text("detect ");
  put_dec(fm_detect());
  put_text("\n");
}
