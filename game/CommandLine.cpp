#include "game/CommandLine.h"

#include "lib/WindowsLib.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace gyrovant {

void AnswerInfoSwitches(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // "-nosplash" is one word, never the letters n, o, s, p, l, a, s and h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        "A keyboard-driven wheel-spinning game.\n\n"
        "Keys: Enter or Space spins the wheel, a sector's letter or number rigs the spin,\n"
        "Escape quits. Right-click, Shift+F10 or the Menu key opens the menu: New Game,\n"
        "Help, About and Quit.");
    // Qt's own help option would list a --help-all with Qt's options, which the game does not
    // take; --help-all is still understood, as --help.
    const QCommandLineOption help(QStringList{"?", "h", "help"},
                                  "Displays help on commandline options.");
    parser.addOption(help);
    QCommandLineOption helpAll("help-all", "Displays help.");
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(helpAll);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringList{"nosplash", "noabout"},
        "Accepted in any case for older launchers; the About box never opens at start-up."));
    parser.parse(arguments); // errors are other arguments' business
    const bool helpAsked = parser.isSet(help) || parser.isSet(helpAll);
    if (!helpAsked && !parser.isSet(version)) return;

    // The texts name the program and its version through the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("gyrovant");
    QCoreApplication::setApplicationVersion(QString::fromStdString(GetFileVersionText()));
    if (helpAsked) parser.showHelp(0);
    parser.showVersion();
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
