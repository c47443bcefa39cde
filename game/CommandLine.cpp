#include "game/CommandLine.h"

#include "lib/WindowsLib.h"

#include <QByteArray>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

constexpr double MinScale = 0.1;
constexpr double MaxScale = 10;
// The resolution Qt's scale counts from.
constexpr double BaseDpi = 96;

// A number as Qt reads it, from 0.1 to 10.
bool IsScaleFactor(const QByteArray& text) {
    bool ok = false;
    const double factor = text.toDouble(&ok);
    return ok && std::isfinite(factor) && factor >= MinScale && factor <= MaxScale;
}

// The factors of a list ("2;DP-1=1.5"); an empty entry is no factor, and Qt passes over it.
std::vector<double> ScreenScaleFactors(const QByteArray& text) {
    std::vector<double> factors;
    for (const QByteArray& entry : text.split(';')) {
        if (!entry.isEmpty()) factors.push_back(entry.mid(entry.lastIndexOf('=') + 1).toDouble());
    }
    return factors;
}

bool IsScreenScaleFactorList(const QByteArray& text) {
    for (const QByteArray& entry : text.split(';')) {
        if (!entry.isEmpty() && !IsScaleFactor(entry.mid(entry.lastIndexOf('=') + 1))) return false;
    }
    return true;
}

// A font resolution as Qt reads it (a whole number), for a scale from 0.1 to 10.
bool IsFontDpi(const QByteArray& text) {
    bool ok = false;
    const int dpi = text.trimmed().toInt(&ok);
    return ok && dpi >= MinScale * BaseDpi && dpi <= MaxScale * BaseDpi;
}

// The value as it was given, but on one line.
QByteArray Shown(QByteArray value) {
    for (char& c : value) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return value;
}

} // namespace

void IgnoreBadScaleFactors(std::optional<double> displayDpi) {
    bool display = displayDpi.has_value();
    const double displayValue = displayDpi.value_or(BaseDpi);
    const struct {
        const char* Name;
        bool (*Valid)(const QByteArray&);
        const char* Rule;
    } variables[] = {
        {"QT_SCALE_FACTOR", IsScaleFactor, "a scale factor is a number from 0.1 to 10"},
        {"QT_SCREEN_SCALE_FACTORS", IsScreenScaleFactorList,
         "a scale factor is a number from 0.1 to 10"},
        {"QT_FONT_DPI", IsFontDpi, "a font resolution is a whole number from 10 to 960"}};
    for (const auto& variable : variables) {
        const QByteArray value = qgetenv(variable.Name);
        if (value.isEmpty() || variable.Valid(value)) continue;
        std::fprintf(stderr, "gyrovant: %s=\"%s\" ignored: %s\n", variable.Name,
                     Shown(value).constData(), variable.Rule);
        qunsetenv(variable.Name);
    }
    // The display's own resolution counts unless the variable overrides it.
    const bool fontDpiSet = !qgetenv("QT_FONT_DPI").isEmpty();
    if (!fontDpiSet && display &&
        !(displayValue >= MinScale * BaseDpi && displayValue <= MaxScale * BaseDpi)) {
        std::fprintf(stderr,
                     "gyrovant: the display's Xft.dpi of %g ignored: a font resolution is from "
                     "10 to 960\n",
                     displayValue);
        qputenv("QT_FONT_DPI", QByteArray::number(BaseDpi));
        display = false;
    }

    // Each route may be usable alone and the scale they make together not: the whole scale
    // goes through the same bound, and where it fails every route is left out.
    const double dpi = fontDpiSet ? qgetenv("QT_FONT_DPI").trimmed().toDouble()
                       : display  ? displayValue
                                  : BaseDpi;
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double common = (factor.isEmpty() ? 1.0 : factor.toDouble()) * dpi / BaseDpi;
    std::vector<double> screens = ScreenScaleFactors(qgetenv("QT_SCREEN_SCALE_FACTORS"));
    if (screens.empty()) screens.push_back(1);
    std::optional<double> worst;
    for (const double screen : screens) {
        const double scale = common * screen;
        if (scale < MinScale || scale > MaxScale) worst = scale;
    }
    if (!worst) return;
    std::string parts;
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"}) {
        const QByteArray value = qgetenv(name);
        // A resolution put in place of the display's above stays.
        if (value.isEmpty() || (!fontDpiSet && std::strcmp(name, "QT_FONT_DPI") == 0)) continue;
        parts += (parts.empty() ? "" : ", ") + std::string(name) + "=\"" +
                 Shown(value).toStdString() + "\"";
        qunsetenv(name);
    }
    if (!fontDpiSet && display) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "Xft.dpi %g", displayValue);
        parts += (parts.empty() ? "" : ", ") + std::string(shown);
    }
    if (dpi != BaseDpi) qputenv("QT_FONT_DPI", QByteArray::number(BaseDpi));
    std::fprintf(stderr, "gyrovant: the scale %g of %s ignored: a scale is from 0.1 to 10\n",
                 *worst, parts.c_str());
}

} // namespace gyrovant
