#include "game/CommandLine.h"

#include "lib/WindowsLib.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace gyrovant {

namespace {

constexpr const char* Usage =
    "Usage: %s [options]\n"
    "A keyboard-driven wheel-spinning game.\n"
    "\n"
    "Keys: Enter or Space spins the wheel, a sector's letter or number rigs the spin,\n"
    "Escape quits. Right-click, Shift+F10 or the Menu key opens the menu: New Game,\n"
    "Help, About and Quit.\n"
    "\n"
    "Options:\n"
    "  --help               Displays this help.\n"
    "  --version            Displays version information.\n"
    "  -nosplash, -noabout  Accepted in any case for older launchers; the About box\n"
    "                       never opens at start-up.\n";

} // namespace

void AnswerInfoSwitches(int argc, char** argv) {
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        help = help || argument == "--help";
        version = version || argument == "--version";
    }
    if (help) {
        std::printf(Usage, argc > 0 ? argv[0] : "gyrovant");
    } else if (version) {
        std::printf("gyrovant %s\n", GetFileVersionText().c_str());
    } else {
        return;
    }
    std::exit(0);
}

} // namespace gyrovant
