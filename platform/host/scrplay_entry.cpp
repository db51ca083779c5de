// The host's program entry of scrplay: the command line is ignored, as on
// DOS. Staying resident ends the process with the resident exit code unless
// a stay-resident hook keeps the machine running.
#include "startup.h"

int main() { scrplay_main(); }
