/*
 * Adds the user and system time that getrusage counts from process start, so callers subtract two
 * readings.
 */
#include "bench/support/cpu_seconds.h"

#include <sys/resource.h>

namespace korvo::bench {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace korvo::bench
