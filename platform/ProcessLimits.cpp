/*
 * Adapts process-wide signal, heap and thread-stack settings to inherited limits; the heap and
 * stack steps run only under a finite address-space limit.
 */
#include "platform/ProcessLimits.h"

#include <csignal>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace gyrovant {

bool FitProcessLimits() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return true;
    // The shift turns MiB into bytes: 112 << 20 is 117440512.
    if (space.rlim_cur < MinAddressSpaceMiB << 20) return false;
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) != 0) return true;
    std::size_t stack = 0;
    constexpr std::size_t Stack = 1 << 20;
    // Stacks are only ever lowered; a default of 1 MiB or less stays.
    if (pthread_attr_getstacksize(&defaults, &stack) == 0 && stack > Stack) {
        pthread_attr_setstacksize(&defaults, Stack);
        pthread_setattr_default_np(&defaults);
    }
    pthread_attr_destroy(&defaults);
    return true;
}

} // namespace gyrovant
