// CPU time of the benchmark's own process, for figures per second of
// playback or per pass: on a loaded machine the wall time also holds the
// waits for a core, the CPU time does not.
#pragma once

namespace korvo::bench {

// User and system CPU seconds of the process so far, all threads.
double CpuSeconds();

}  // namespace korvo::bench
