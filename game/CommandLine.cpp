#include "game/CommandLine.h"

#include "lib/WindowsLib.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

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

} // namespace gyrovant
