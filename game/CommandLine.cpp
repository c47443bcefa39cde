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
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringList{"nosplash", "noabout"},
        "Accepted in any case for older launchers; the About box never opens at start-up."));
    parser.parse(arguments); // errors are other arguments' business
    if (!parser.isSet(help) && !parser.isSet(version)) return;

    // The texts name the program and its version through the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("gyrovant");
    QCoreApplication::setApplicationVersion(QString::fromStdString(GetFileVersionText()));
    if (parser.isSet(help)) parser.showHelp(0);
    parser.showVersion();
}

} // namespace gyrovant
