// Times a program's start-up: runs it, waits until it maps its first top-level window, then
// kills it. Usage: map_wait <log file> <program> [arguments…]
// Appends "<wall ms> <cpu ms> <peak KiB>" to the log: wall time from exec to the map, the
// program's user and system time, and its peak resident memory, all as of the map. Needs an
// X server with no other client mapping windows (a private Xvfb).
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_wait <log file> <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_wait: no X display\n");
        return 2;
    }
    // Top-level windows are the root's children: their maps reach a client watching the root.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) return 2;

    bool mapped = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            mapped = true;
            break;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);

    const double wall = std::chrono::duration<double, std::milli>(end - start).count();
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    if (FILE* log = std::fopen(argv[1], "a")) {
        std::fprintf(log, "%.2f %.2f %ld\n", wall, cpu, usage.ru_maxrss);
        std::fclose(log);
    }
    return mapped ? 0 : 1;
}
