// Running a suite's one session, with retakes for a capture that fell
// behind.
#include "tests/dos/dosbox_suite.h"

SessionRun run_session(const std::string& name, double timeout, const SessionLayout& layout,
                       const CaptureCheck& whole) {
  SessionRun run;
  auto take = [&] {
    run = SessionRun{};
    run.drive_c = fresh_folder(name);
    DosboxSession session{run.drive_c, layout(run.drive_c),
                          run.drive_c.parent_path() / (name + ".raw"), timeout};
    session.paced_capture = static_cast<bool>(whole);
    run.outcome = run_dosbox(session);
    if (!whole || !run.outcome.finished) return true;  // nothing that a retake could mend
    run.capture = load_raw_stereo(session.capture);
    return whole(run);
  };
  retake_while_blocks_lost(take);
  return run;
}
