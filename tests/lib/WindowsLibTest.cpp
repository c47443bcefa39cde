/*
 * Checks desktop helpers: colour blending and gradients, placing a form at the cursor, the version
 * text, and opening documents. Opening tries the default action first and, when that fails, offers
 * the installed applications and starts the one picked. The desktop is reached through replaceable
 * hooks; the tests put in functions that write requests to a log and compare the whole log, so the
 * order of calls counts. Application entries are files in a temporary folder found through
 * environment variables. Directory, environment and message handler belong to the whole process,
 * so tests that change them put them back.
 */
#include "lib/WindowsLib.h"

#include "platform/Form.h"
#include "platform/OpenWith.h"
#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/Services.h"
#include "tests/support/TestServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace gyrovant;

namespace {

TEST(BlendChannelTest, RoundsTowardZeroSoFallingChannelsStopOneShort) {
    struct Case {
        int position, range, c1, c2, expected;
    };
    // A falling channel comes out one above its even share: from 200 to 100 at 5 of 10 it is 151,
    // not 150, and at 10 of 10 it is 101. With a range of 1 it still reaches 100. The rising rows
    // hit their values exactly. A range of zero or less gives the first colour, so there is no
    // division by zero.
    const Case cases[] = {
        {0, 10, 200, 100, 200},  {1, 10, 200, 100, 191}, {5, 10, 200, 100, 151},
        {10, 10, 200, 100, 101}, {0, 10, 100, 200, 100}, {5, 10, 100, 200, 150},
        {10, 10, 100, 200, 200}, {7, 0, 42, 200, 42},    {3, -5, 42, 200, 42},
        {1, 1, 200, 100, 100},   {0, 255, 0, 255, 0},    {255, 255, 0, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendChannel(c.position, c.range, static_cast<std::uint8_t>(c.c1),
                               static_cast<std::uint8_t>(c.c2)),
                  c.expected)
            << c.position << "/" << c.range << " " << c.c1 << "->" << c.c2;
    }
}

TEST(GradientFillTest, OneFillPerColourStepWithTheColourOfTheRowThatEndsIt) {
    struct Case {
        const char* name;
        TRect rect;
        TColor from, to;
        std::vector<std::string> calls;
    };
    // Rows are blended at positions 1 to the height, and a fill is made when the colour changes,
    // reaching back over rows not yet painted. From 4 down to 0 over four rows the row colours are
    // 4, 3, 2, 1. The first equals the starting colour and causes no fill, so the next one covers
    // two rows in colour 3. A height of zero still makes one empty fill, a negative height none.
    const Case cases[] = {
        {"rising",
         {0, 0, 10, 4},
         RGBColor(0, 0, 0),
         RGBColor(4, 4, 4),
         {"FillRect (0,0)-(10,1) brush #010101", "FillRect (0,1)-(10,2) brush #020202",
          "FillRect (0,2)-(10,3) brush #030303", "FillRect (0,3)-(10,4) brush #040404"}},
        {"falling",
         {0, 0, 10, 4},
         RGBColor(4, 4, 4),
         RGBColor(0, 0, 0),
         {"FillRect (0,0)-(10,2) brush #030303", "FillRect (0,2)-(10,3) brush #020202",
          "FillRect (0,3)-(10,4) brush #010101"}},
        {"equal colours", {3, 5, 20, 50}, clTeal, clTeal, {"FillRect (3,5)-(20,50) brush #008080"}},
        {"zero height", {3, 5, 20, 5}, clRed, clBlue, {"FillRect (3,5)-(20,5) brush #FF0000"}},
        {"bottom above top", {3, 9, 20, 5}, clRed, clBlue, {}},
        // Each channel is blended alone; the falling one ends one above its target.
        {"channels apart",
         {0, 10, 1, 12},
         RGBColor(0, 100, 200),
         RGBColor(2, 100, 0),
         {"FillRect (0,10)-(1,11) brush #016465", "FillRect (0,11)-(1,12) brush #026401"}},
    };
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        GradientFill(canvas, c.rect, c.from, c.to);
        EXPECT_EQ(canvas.Calls, c.calls) << c.name;
    }
}

TEST(GradientFillTest, ResolvesSystemColoursAndLeavesTheBrushAtTheLastColour) {
    TRecordingCanvas canvas;
    GradientFill(canvas, {0, 0, 5, 30}, clBtnFace, clBtnFace);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    EXPECT_EQ(canvas.Calls[0],
              "FillRect (0,0)-(5,30) brush " + TRecordingCanvas::ColorText(ColorToRGB(clBtnFace)));
    // The brush keeps the resolved RGB value, not the system colour that was passed in.
    EXPECT_EQ(canvas.Brush.Color, ColorToRGB(clBtnFace));
}

TEST(GradientFillTest, PaintsRowsOfAnImageInsideTheRectangleOnly) {
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    {
        TQtCanvas canvas(image);
        // The right and bottom edges lie outside, so columns 1 to 4 and rows 0 to 3 are painted.
        // Over four rows the channels rise by 1, 2 and 10 a row, and the last row has the full
        // target colour.
        GradientFill(canvas, {1, 0, 5, 4}, RGBColor(0, 0, 0), RGBColor(4, 8, 40));
    }
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(255, 0, 0)) << y;
        EXPECT_EQ(image.pixelColor(5, y), QColor(255, 0, 0)) << y;
    }
    EXPECT_EQ(image.pixelColor(4, 4), QColor(255, 0, 0));
    for (int y = 0; y < 4; ++y) {
        const int step = y + 1;
        for (int x = 1; x < 5; ++x) {
            EXPECT_EQ(image.pixelColor(x, y), QColor(step, 2 * step, 10 * step)) << x << "," << y;
        }
    }
}

class ScreenHooks : public ::testing::Test {
protected:
    TScopedHooks ResetHooks;
};

TEST_F(ScreenHooks, PlaceFormAtCursorKeepsTheWindowOnTheDesktop) {
    struct Case {
        TPoint cursor;
        int desktopWidth;
        int windowWidth, windowHeight;
        TPoint expected;
    };
    // A form that would stick out is moved left and up. 1920 - 300 gives 1620; at the bottom
    // another 32 pixels stay free, so 1080 - 200 - 32 gives 848, and a cursor at 840 needs no
    // move. The result is not held at zero: a form of 2000 by 1200 lands at -80 and -152, hanging
    // over the left and top edges.
    const Case cases[] = {
        {{1800, 1000}, 1920, 300, 200, {1620, 848}},
        {{100, 100}, 1920, 300, 200, {100, 100}},
        // The right edge is the whole desktop's; the bottom is the primary screen's.
        {{3700, 1000}, 3840, 300, 200, {3540, 848}},
        {{2500, 840}, 3840, 300, 200, {2500, 840}},
        {{10, 10}, 1920, 2000, 1200, {-80, -152}},
    };
    for (const Case& c : cases) {
        // This and the next hook refer to the current case by reference, so they hold only for
        // this pass and are set again in the next.
        Hooks().CursorPos = [&] { return c.cursor; };
        Hooks().DesktopSize = [&] { return TSize{c.desktopWidth, 1080}; };
        Hooks().PrimaryScreenSize = [] { return TSize{1920, 1080}; };
        TForm form;
        form.SetWidth(c.windowWidth);
        form.SetHeight(c.windowHeight);
        // The expected places are worked out from these sizes, so a form that took on another size
        // would make the checks below meaningless.
        ASSERT_EQ(form.Width(), c.windowWidth);
        ASSERT_EQ(form.Height(), c.windowHeight);
        PlaceFormAtCursor(form);
        EXPECT_EQ(form.Left(), c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(form.Top(), c.expected.y) << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(GetFileVersionTextTest, JoinsTheFourPartsOfTheBuildVersion) {
    // The expected text is built from the version of the running program, so no number here needs
    // changing with a release; the pattern alone checks the shape.
    const TVersion v = ExecutableVersion();
    const std::string text = GetFileVersionText();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << text;
    EXPECT_EQ(text, std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                        std::to_string(v.Release) + "." + std::to_string(v.Build));
}

// Records what the shell functions ask of the desktop, in order.
class ShellHooks : public ::testing::Test {
protected:
    // The hooks read the flags and Choice when they are called, not when they are set, so a test
    // can still change these after SetUp to make a step fail.
    void SetUp() override {
        Hooks().SetCurrentDir = [this](const std::string& dir) {
            Log.push_back("cd " + dir);
            return CdSucceeds;
        };
        Hooks().OpenDocument = [this](const std::string& target) {
            Log.push_back("open " + target);
            return OpenSucceeds;
        };
        Hooks().StartProgram = [this](const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& workingDir) {
            // Brackets mark where an argument begins and ends, so a path with blanks that was
            // split would look different in the log.
            std::string line = "start " + program;
            for (const std::string& arg : args)
                line += " [" + arg + "]";
            Log.push_back(line + " in " + workingDir);
            return StartSucceeds;
        };
        // The chooser is held apart from Hooks() and captures this fixture, so TearDown clears it
        // explicitly before the fixture is gone.
        ApplicationChooser() = [this](TForm* owner, const std::string& path,
                                      const std::vector<TDesktopApplication>& apps) {
            Log.push_back("choose " + path);
            Owner = owner;
            Offered = apps;
            return Choice;
        };
        // Applications come from a folder of our own, not from the machine.
        ASSERT_TRUE(Data.isValid());
        QDir(Data.path()).mkpath("home/applications");
        WriteEntry("home/applications/viewer.desktop",
                   "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/opt/viewer/bin/view "
                   "--new %U\n");
        SaveEnv("XDG_DATA_HOME", (Data.path() + "/home").toStdString());
        // Points to a folder that is not created. Left unset or empty, the variable would stand
        // for the system's own data folders, and the applications installed there would show up in
        // the list.
        SaveEnv("XDG_DATA_DIRS", (Data.path() + "/none").toStdString());
    }

    void TearDown() override {
        ApplicationChooser() = nullptr;
        for (const auto& [name, value] : SavedEnv) {
            // No value means the variable did not exist before. It is removed again, because an
            // empty variable is not the same as none to code that asks for it.
            if (value.has_value()) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    // Writes below the temporary folder and replaces a file of the same name, which lets a test
    // change the viewer entry set up for it. The parent folder must exist already.
    void WriteEntry(const QString& relative, const QByteArray& text) {
        QFile file(Data.path() + "/" + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void SaveEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, since the pointer from getenv may no longer
        // be valid after it.
        SavedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::string> Log;
    bool CdSucceeds = true;
    bool OpenSucceeds = true;
    bool StartSucceeds = true;
    // Zero-based index into the offered applications; -1 stands for a cancelled dialog. With only
    // the viewer entry on offer, 0 picks it.
    int Choice = 0;
    TForm* Owner = nullptr;
    std::vector<TDesktopApplication> Offered;
    QTemporaryDir Data;
    std::vector<std::pair<std::string, std::optional<std::string>>> SavedEnv;
    TScopedHooks ResetHooks;
};

TEST_F(ShellHooks, ShellOpenAsksForTheDefaultActionAndEndsAtTheRoot) {
    struct Case {
        std::string target;
        std::vector<std::string> log;
    };
    // For a file the directory first moves to its folder, which for "/readme.txt" is the root
    // itself. An address with a scheme, written in either case, has no folder and skips that step.
    // The final move to the root happens in all rows.
    const Case cases[] = {
        {"/home/ann/docs/readme.txt",
         {"cd /home/ann/docs", "open /home/ann/docs/readme.txt", "cd /"}},
        {"/readme.txt", {"cd /", "open /readme.txt", "cd /"}},
        {"https://gyrovant.example.org/?donate",
         {"open https://gyrovant.example.org/?donate", "cd /"}},
        {"MailTo:hello@gyrovant.example.org", {"open MailTo:hello@gyrovant.example.org", "cd /"}},
    };
    for (const Case& c : cases) {
        Log.clear();
        EXPECT_TRUE(ShellOpen(nullptr, c.target));
        EXPECT_EQ(Log, c.log) << c.target;
    }
}

TEST_F(ShellHooks, RelativePathsAreTakenFromTheCurrentDirectory) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Data.path()));
    // Asked for rather than taken from Data.path(), because the system reports the directory with
    // symbolic links resolved and the two texts may differ.
    const std::string cwd = CurrentDir();
    EXPECT_TRUE(ShellOpen(nullptr, "docs/notes.txt"));
    // The file has to exist: a bare name of this shape would otherwise pass for a host name and be
    // opened as a web address.
    WriteEntry("notes.txt", "");
    EXPECT_TRUE(ShellOpen(nullptr, "notes.txt"));
    OpenSucceeds = false;
    // A name that would read as an option of the program reaches it as a path.
    EXPECT_TRUE(ShellOpen(nullptr, "-rf"));
    QDir::setCurrent(before);
    // The directory hook only logs, so the process stays where it is and all three relative names
    // start from the same cwd. The third call shows both stages: the default action moves to the
    // folder without a closing slash, the chooser with one, and the program is started in the
    // folder without it.
    EXPECT_EQ(Log, (std::vector<std::string>{
                       "cd " + cwd + "/docs", "open " + cwd + "/docs/notes.txt", "cd /",
                       "cd " + cwd, "open " + cwd + "/notes.txt", "cd /", "cd " + cwd,
                       "open " + cwd + "/-rf", "cd /", "cd " + cwd + "/", "choose " + cwd + "/-rf",
                       "start /opt/viewer/bin/view [--new] [" + cwd + "/-rf] in " + cwd, "cd /"}));
}

// The document is opened by its full path, so it can still be reached when the move to its folder
// fails.
TEST_F(ShellHooks, FailedDirectoryChangesAreIgnored) {
    CdSucceeds = false;
    EXPECT_TRUE(ShellOpen(nullptr, "/gone/away/file.txt"));
    EXPECT_EQ(Log, (std::vector<std::string>{"cd /gone/away", "open /gone/away/file.txt", "cd /"}));
}

TEST_F(ShellHooks, FailedDefaultActionFallsBackToTheChooser) {
    struct Case {
        bool startSucceeds;
        int choice;
        bool result;
        std::vector<std::string> log;
    };
    const std::string path = "/home/ann/docs/readme.txt";
    // The part of the log shared by all rows: the default action with its return to the root, then
    // the chooser. The rows add only what follows the choice.
    const std::vector<std::string> before = {"cd /home/ann/docs", "open " + path, "cd /",
                                             "cd /home/ann/docs/", "choose " + path};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> log = before;
        log.insert(log.end(), tail.begin(), tail.end());
        return log;
    };
    // The result is true only if a program was started. A failed start, a cancelled dialog and
    // index 5 with a single application on offer all give false, and the last two start nothing.
    // The directory returns to the root in all four.
    const Case cases[] = {
        {true, 0, true,
         with({"start /opt/viewer/bin/view [--new] [" + path + "] in /home/ann/docs", "cd /"})},
        {false, 0, false,
         with({"start /opt/viewer/bin/view [--new] [" + path + "] in /home/ann/docs", "cd /"})},
        {true, -1, false, with({"cd /"})},
        {true, 5, false, with({"cd /"})},
    };
    TForm window;
    for (const Case& c : cases) {
        Log.clear();
        OpenSucceeds = false;
        StartSucceeds = c.startSucceeds;
        Choice = c.choice;
        EXPECT_EQ(ShellOpen(&window, path), c.result) << c.choice;
        EXPECT_EQ(Log, c.log) << c.choice;
        // The window given to ShellOpen must reach the chooser as its owner.
        EXPECT_EQ(Owner, &window);
    }
}

TEST_F(ShellHooks, OpenWithDialogStartsTheChosenProgramWithThePathAsItsOnlyArgument) {
    struct Case {
        std::string path;
        std::vector<std::string> log;
    };
    // The blanks and the semicolon stay inside one pair of brackets, so the path is handed over as
    // a single argument and not read as a command. The working directory loses its closing slash,
    // except at the root, where the slash is the whole path.
    const Case cases[] = {
        {"/srv/a b;rm -rf x.txt",
         {"cd /srv/", "choose /srv/a b;rm -rf x.txt",
          "start /opt/viewer/bin/view [--new] [/srv/a b;rm -rf x.txt] in /srv", "cd /"}},
        {"/top.txt",
         {"cd /", "choose /top.txt", "start /opt/viewer/bin/view [--new] [/top.txt] in /", "cd /"}},
    };
    for (const Case& c : cases) {
        Log.clear();
        EXPECT_TRUE(OpenWithDialog(nullptr, c.path));
        EXPECT_EQ(Log, c.log) << c.path;
    }
    // The chooser sees the command with its field code still in place; the path is put in only
    // after the choice.
    EXPECT_EQ(Offered,
              (std::vector<TDesktopApplication>{{"Viewer", "/opt/viewer/bin/view --new %U"}}));
}

TEST_F(ShellHooks, TheRealCurrentDirectoryEndsAtTheRoot) {
    // Without the hook the real directory of the process changes, so the test reads it once while
    // the document is being opened and once after the call.
    Hooks().SetCurrentDir = nullptr;
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string seenDir;
    Hooks().OpenDocument = [&](const std::string&) {
        seenDir = QDir::currentPath().toStdString();
        return true;
    };
    EXPECT_TRUE(ShellOpen(nullptr, dir.path().toStdString() + "/file.txt"));
    // Has to be read before the next line restores the old directory.
    const QString after = QDir::currentPath();
    QDir::setCurrent(before);
    // The system reports the directory with symbolic links resolved, so the temporary path is
    // resolved too before comparing.
    EXPECT_EQ(seenDir, QDir(dir.path()).canonicalPath().toStdString());
    EXPECT_EQ(after, "/");
}

TEST_F(ShellHooks, DesktopEntriesListNamedApplicationsOnce) {
    QDir(Data.path()).mkpath("home/applications/sub");
    QDir(Data.path()).mkpath("sys/applications");
    // Only the plain Name in the main group counts: the localised name, the blanks around = and
    // the later action group must not disturb it. The quotes in Exec are kept, since they are
    // undone only when the program is started.
    WriteEntry("home/applications/zed.desktop",
               "# comment\n[Desktop Entry]\nName[de]=Zett\nName = Zed Editor\nType=Application\n"
               "Exec=\"/opt/zed app/zed\" %F\n\n[Desktop Action new]\nName=New\nExec=other\n");
    WriteEntry("home/applications/sub/tool.desktop",
               "[Desktop Entry]\nType=Application\nName=alpha tool\nExec=alpha %u\n");
    WriteEntry("home/applications/hidden.desktop",
               "[Desktop Entry]\nType=Application\nName=Hidden\nExec=hidden\nHidden=true\n");
    WriteEntry("home/applications/nodisplay.desktop",
               "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
    WriteEntry("home/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=x\n");
    // An Exec line that holds nothing but a field code names no program, so the entry is left out.
    WriteEntry("home/applications/noexec.desktop",
               "[Desktop Entry]\nType=Application\nName=Nothing\nExec=%f\n");
    WriteEntry("home/applications/broken.desktop", "\xff\xfe garbage = = [\n");
    // Same file name further down the search path: hidden by the one above.
    WriteEntry("sys/applications/zed.desktop",
               "[Desktop Entry]\nType=Application\nName=Old Zed\nExec=oldzed\n");
    WriteEntry("sys/applications/sys-tool.desktop",
               "[Desktop Entry]\nType=Application\nName=Bravo\nExec=bravo %f\n");
    // Set directly, because SetUp has saved the original value already. Saving again would record
    // the test's value, and TearDown, which goes through the list in order, would restore that one
    // last.
    setenv("XDG_DATA_DIRS", (Data.path() + "/missing:" + Data.path() + "/sys").toUtf8().constData(),
           1);

    // Sorted by name without regard to case: by bytes, "alpha tool" would come last. The entry in
    // the subfolder is found, and the folder that does not exist does no harm.
    const std::vector<TDesktopApplication> expected = {
        {"alpha tool", "alpha %u"},
        {"Bravo", "bravo %f"},
        {"Viewer", "/opt/viewer/bin/view --new %U"},
        {"Zed Editor", "\"/opt/zed app/zed\" %F"},
    };
    EXPECT_EQ(DesktopApplications(), expected);
}

TEST(DesktopExecArgumentsTest, UndoesQuotingAndExpandsFieldCodes) {
    struct Case {
        const char* exec;
        std::vector<std::string> arguments;
    };
    const std::string doc = "/d/My File.txt";
    // Quotes and backslashes are undone first and the path is put in afterwards, so its blank
    // never splits it. %i, %c, %k and %d give nothing: alone they vanish, but "--name=%c" leaves
    // "--name=". %% becomes a single %, so "%%f" is the text "%f" and not the document. An empty
    // pair of quotes stays as an empty argument, though not as the program.
    const Case cases[] = {
        {"viewer --flag %f", {"viewer", "--flag", doc}},
        {"env VAR=1 viewer %f", {"env", "VAR=1", "viewer", doc}},
        {R"(sh -c "viewer \"\$1\" \`x\` \\ \n" sh %F)",
         {"sh", "-c", R"(viewer "$1" `x` \ \n)", "sh", doc}},
        {R"("/opt/My App/run" %U)", {"/opt/My App/run", doc}},
        {"  gimp-2.10\t%u\n", {"gimp-2.10", doc}},
        {"app --file=%f", {"app", "--file=" + doc}},
        {R"(app "%f")", {"app", doc}},
        {R"(app a\ b "" %f)", {"app", "a b", "", doc}},
        {"app %i %c %k --name=%c %d %f", {"app", "--name=", doc}},
        {"app 100%% %%f %f", {"app", "100%", "%f", doc}},
        // No field code for the document: it comes last.
        {"viewer --new", {"viewer", "--new", doc}},
        {"viewer %", {"viewer", doc}},
        // No program: never the document itself.
        {"%f", {}},
        {"%U --x", {}},
        {"\"%f\" x", {}},
        {"\"\" %f", {}},
        {"", {}},
        {"  \t", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopExecArguments(c.exec, doc), c.arguments) << c.exec;
    }
}

TEST_F(ShellHooks, OpenWithDialogRunsTheEntrysCommandLineWithoutAShell) {
    struct Case {
        const char* exec; // as written in the file
        std::string started;
    };
    const std::string tail = " [/srv/a b.txt] in /srv";
    // The last row goes through two rounds. In the file "a\\\\b" has four backslashes; the value's
    // escapes leave two, and undoing the quotes leaves one. "c\\$d" becomes "c\$d" and then c$d.
    // \s turns into a blank, so the unquoted word falls apart into %x and y. In the row before it,
    // $1 arrives unchanged because no shell expands it.
    const Case cases[] = {
        {"viewer --flag %f", "start viewer [--flag]" + tail},
        {"env VAR=1 viewer %f", "start env [VAR=1] [viewer]" + tail},
        {R"(sh -c "viewer \"$1\"" sh %f)", R"(start sh [-c] [viewer "$1"] [sh])" + tail},
        // The value's own escapes come first: "\\\\" is one backslash on the command line.
        {R"(run "a\\\\b" "c\\$d" %%x\sy)", R"(start run [a\b] [c$d] [%x] [y])" + tail},
    };
    for (const Case& c : cases) {
        // Replaces the entry under the same name, so the viewer stays the only application and
        // choice 0. The list must be read anew on each call for the change to show.
        WriteEntry("home/applications/viewer.desktop",
                   QByteArray("[Desktop Entry]\nType=Application\nName=Viewer\nExec=") + c.exec +
                       "\n");
        Log.clear();
        EXPECT_TRUE(OpenWithDialog(nullptr, "/srv/a b.txt"));
        EXPECT_EQ(Log,
                  (std::vector<std::string>{"cd /srv/", "choose /srv/a b.txt", c.started, "cd /"}))
            << c.exec;
    }
}

TEST_F(ShellHooks, HostNameWithoutSchemeIsAWebAddress) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Data.path()));
    const std::string cwd = CurrentDir();
    // Makes the bare name an existing file, which goes before the host name. With "/?donate" after
    // it, the same name is still a web address.
    WriteEntry("example.org", "");
    struct Case {
        std::string target;
        std::vector<std::string> log;
    };
    // A host name needs at least one dot, labels of letters, digits and inner hyphens, and an
    // ending that is not a number: "v1.2" fails on its ending, "a..org" on the empty label,
    // "my_notes.txt" on the underscore. Port, path, query and fragment may follow, and the case is
    // kept as written.
    const Case cases[] = {
        {"www.example.org", {"open https://www.example.org", "cd /"}},
        {"example.org/?donate", {"open https://example.org/?donate", "cd /"}},
        {"gyrovant.example.org:8080/x#y", {"open https://gyrovant.example.org:8080/x#y", "cd /"}},
        {"Ex-1.Example.ORG?x", {"open https://Ex-1.Example.ORG?x", "cd /"}},
        // An existing file of that name is the file.
        {"example.org", {"cd " + cwd, "open " + cwd + "/example.org", "cd /"}},
        // Not host names.
        {"localhost/x", {"cd " + cwd + "/localhost", "open " + cwd + "/localhost/x", "cd /"}},
        {"-x.org", {"cd " + cwd, "open " + cwd + "/-x.org", "cd /"}},
        {"a..org", {"cd " + cwd, "open " + cwd + "/a..org", "cd /"}},
        {"v1.2/notes", {"cd " + cwd + "/v1.2", "open " + cwd + "/v1.2/notes", "cd /"}},
        {"my_notes.txt", {"cd " + cwd, "open " + cwd + "/my_notes.txt", "cd /"}},
    };
    for (const Case& c : cases) {
        Log.clear();
        EXPECT_TRUE(ShellOpen(nullptr, c.target));
        EXPECT_EQ(Log, c.log) << c.target;
    }
    QDir::setCurrent(before);
}

// Messages that reach the application's message handler while a test runs.
std::vector<QString> Messages;
// Qt takes a plain function as message handler, which cannot capture anything, so the messages go
// into a variable outside the test.
void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    Messages.push_back(message);
}

TEST_F(ShellHooks, NoOpenerIsReportedOnlyByTheChooser) {
    Hooks().OpenDocument = nullptr;
    Choice = -1;
    Messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
    const bool opened = ShellOpen(nullptr, "https://gyrovant.example.org/");
    // Must still be recorded after ShellOpen has returned, so whatever the call does about
    // messages may not last beyond it. Its own attempt must leave no message at all.
    qWarning("something else");
    qInstallMessageHandler(previous);
    EXPECT_FALSE(opened);
    // No "open" line, as the hook that would log it is not set. The address has no folder, so no
    // directory change comes before the chooser either.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"cd /", "choose https://gyrovant.example.org/", "cd /"}));
    EXPECT_EQ(Messages, std::vector<QString>{"something else"});
}

// Answers the next modal dialog with the keys given, once it shows.
void AnswerModal(std::function<void(QWidget*)> answer) {
    // Must be started before the dialog is opened: that call does not return until the dialog
    // closes, and the timer fires from the event loop inside it. The lambda holds copies because
    // this function has long returned by then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answering, since the answer handles events and could otherwise set
            // the timer off again. It is deleted later because it is still in the middle of its
            // own signal.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(10);
}

TEST(ChooseApplicationDialogTest, ReturnsTheRowPickedOrMinusOneWhenCancelled) {
    const std::vector<std::string> names = {"One", "Two", "Three"};
    AnswerModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), "Two");
        list->setFocus();
        // Two steps down from the first row reach row 2, counted from 0, which is the result
        // expected below.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(ChooseApplicationDialog(nullptr, "/tmp/x.txt", names), 2);

    AnswerModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(ChooseApplicationDialog(nullptr, "/tmp/x.txt", names), -1);

    // No answer is prepared here, so an empty list has to return at once; a dialog would wait for
    // a key that never comes.
    EXPECT_EQ(ChooseApplicationDialog(nullptr, "/tmp/x.txt", {}), -1);
}

} // namespace
