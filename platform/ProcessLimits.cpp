#include "platform/ProcessLimits.h"

#include <csignal>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

namespace gyrovant {

void FitProcessLimits() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return;
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) != 0) return;
    std::size_t stack = 0;
    constexpr std::size_t Stack = 1 << 20;
    if (pthread_attr_getstacksize(&defaults, &stack) == 0 && stack > Stack) {
        pthread_attr_setstacksize(&defaults, Stack);
        pthread_setattr_default_np(&defaults);
    }
    pthread_attr_destroy(&defaults);
}

} // namespace gyrovant
