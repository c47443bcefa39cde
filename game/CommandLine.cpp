#include "game/CommandLine.h"

#include "lib/WindowsLib.h"

#include <QByteArray>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // An answer that could not be written (a full disk, a closed pipe) is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = errno;
        std::fprintf(stderr, "gyrovant: cannot write to standard output: %s\n",
                     std::strerror(error != 0 ? error : EIO));
        std::exit(1);
    }
    std::exit(0);
}

namespace {

// A number as Qt reads it, from 0.1 to 10.
bool IsScaleFactor(const QByteArray& text) {
    bool ok = false;
    const double factor = text.toDouble(&ok);
    return ok && std::isfinite(factor) && factor >= 0.1 && factor <= 10;
}

bool IsScreenScaleFactorList(const QByteArray& text) {
    for (const QByteArray& entry : text.split(';')) {
        // An empty entry is no factor, and Qt passes over it.
        if (!entry.isEmpty() && !IsScaleFactor(entry.mid(entry.lastIndexOf('=') + 1))) return false;
    }
    return true;
}

} // namespace

void IgnoreBadScaleFactors() {
    const struct {
        const char* Name;
        bool (*Valid)(const QByteArray&);
    } variables[] = {{"QT_SCALE_FACTOR", IsScaleFactor},
                     {"QT_SCREEN_SCALE_FACTORS", IsScreenScaleFactorList}};
    for (const auto& variable : variables) {
        const QByteArray value = qgetenv(variable.Name);
        if (value.isEmpty() || variable.Valid(value)) continue;
        // The value as it was given, but on one line.
        QByteArray shown = value;
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        std::fprintf(stderr,
                     "gyrovant: %s=\"%s\" ignored: a scale factor is a number from 0.1 to 10\n",
                     variable.Name, shown.constData());
        qunsetenv(variable.Name);
    }
}

} // namespace gyrovant
