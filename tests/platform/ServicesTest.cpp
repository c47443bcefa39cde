/*
 * Checks the platform services twice over: first with replaced hooks, to show that the free
 * functions pass their arguments and results through them, then with the real ones against files,
 * folders, processes and screens. Sound lookup depends on the current directory, the executable's
 * folder and the data folders, so those tests lay out files first, then change directory, then
 * resolve names. The current directory belongs to the whole process, which is why the fixture
 * notes it at construction and puts it back after the test body.
 */
#include "platform/Services.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gyrovant {
namespace {

class ServicesTest : public testing::Test {
protected:
    // Temporary folders local to a test body are already gone when this runs, so the process must
    // leave them here or later tests would start in a deleted directory.
    void TearDown() override { QDir::setCurrent(FStartDir); }

    QString FStartDir = QDir::currentPath();
    TScopedHooks ResetHooks;
};

// Four bytes are enough, since the lookups under test only ask where a file is. The temporary
// stream closes at the end of the statement, so the file is complete on return.
void Touch(const std::filesystem::path& path) {
    std::ofstream(path) << "RIFF";
}

// Every service the program calls goes through the services in force.
TEST_F(ServicesTest, EachServiceGoesThroughTheServicesInForce) {
    // The hooks hold a reference to this local, so they must not be called after the body ends;
    // TearDown uses QDir directly.
    std::vector<std::string> seen;
    Hooks().PlaySound = [&](const std::string& name) { seen.push_back("sound " + name); };
    Hooks().OpenDocument = [&](const std::string& target) {
        seen.push_back("open " + target);
        return false;
    };
    Hooks().StartProgram = [&](const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir) {
        // at(0) throws on an empty list, so the call below has to pass at least one argument.
        seen.push_back("start " + program + " " + args.at(0) + " in " + dir);
        return true;
    };
    Hooks().SetCurrentDir = [&](const std::string& dir) {
        seen.push_back("cd " + dir);
        return false;
    };
    // The two sizes differ so that a mix-up between desktop and primary screen would show.
    Hooks().DesktopSize = [] { return TSize{3000, 1000}; };
    Hooks().PrimaryScreenSize = [] { return TSize{1000, 900}; };
    Hooks().MonitorCount = [] { return 3; };
    Hooks().MonitorWorkAreas = [] { return std::vector<TRect>{{0, 0, 10, 20}}; };
    Hooks().CursorPos = [] { return TPoint{-5, 7}; };
    Hooks().Beep = [&] { seen.push_back("beep"); };

    PlaySoundAsync("missing.wav");
    EXPECT_FALSE(OpenDocument("MailTo:a@b.c"));
    EXPECT_TRUE(StartProgram("rundll32.exe", {"x y"}, "/tmp"));
    EXPECT_FALSE(SetCurrentDir("/"));
    Beep();
    EXPECT_EQ(seen, (std::vector<std::string>{"sound missing.wav", "open MailTo:a@b.c",
                                              "start rundll32.exe x y in /tmp", "cd /", "beep"}));
    EXPECT_EQ(DesktopSize(), (TSize{3000, 1000}));
    EXPECT_EQ(PrimaryScreenSize(), (TSize{1000, 900}));
    EXPECT_EQ(MonitorCount(), 3);
    EXPECT_EQ(MonitorWorkAreas().size(), 1u);
    EXPECT_EQ(CursorPos(), (TPoint{-5, 7}));
    // The hook only noted "cd /" and returned false, so the real directory must not have moved.
    EXPECT_EQ(QDir::currentPath(), FStartDir);
}

TEST_F(ServicesTest, SoundIsLookedUpInTheCurrentDirectoryThenBesideTheExecutable) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::filesystem::path here = work.path().toStdString();
    const std::filesystem::path beside = ExecutableDir();
    // Names no other test uses; the files beside the executable are removed again.
    const std::string both = "gyrovant-test-both.wav", hereOnly = "gyrovant-test-here.wav",
                      besideOnly = "gyrovant-test-beside.wav", folder = "gyrovant-test-dir.wav";
    Touch(here / both);
    Touch(here / hereOnly);
    // The same name is a folder here and a file beside the executable, so the lookup has to pass
    // over the folder and go on.
    std::filesystem::create_directory(here / folder);
    Touch(beside / both);
    Touch(beside / besideOnly);
    Touch(beside / folder);
    ASSERT_TRUE(SetCurrentDir(here.string()));

    // A bare name is tried in the current directory, then beside the executable. An absolute path
    // is taken as it stands: besideOnly under the work folder gives an empty result although that
    // name exists beside the executable.
    const struct {
        std::string Name;
        std::string Expected;
    } cases[] = {
        {both, (here / both).string()},
        {hereOnly, (here / hereOnly).string()},
        {besideOnly, (beside / besideOnly).string()},
        {folder, (beside / folder).string()}, // a folder is not a sound
        {"gyrovant-test-nowhere.wav", ""},
        {(here / hereOnly).string(), (here / hereOnly).string()},
        {(here / besideOnly).string(), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveSoundFile(c.Name), c.Expected) << c.Name;
    }
    // Missing sounds are silent and return at once.
    PlaySoundAsync("gyrovant-test-nowhere.wav");
    PlaySoundAsync("");

    // The executable's folder outlives the test, unlike the temporary one, so what was put there
    // is removed by hand. hereOnly was never written there.
    for (const std::string& name : {both, besideOnly, folder}) {
        std::filesystem::remove(beside / name);
    }
}

// An installed tree as the package lays it out, under a temporary root, with standard data
// locations of its own.
class InstalledTreeTest : public ServicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        // Both variables point into the temporary root, so data files installed on the machine
        // cannot answer a lookup. They have to be set before the first one.
        Env.Set("XDG_DATA_HOME", Dir("xdg-home").c_str());
        Env.Set("XDG_DATA_DIRS", Dir("xdg").c_str());
    }
    // Creates the folder with its parents as well as naming it, so some tests call it for that
    // effect alone.
    std::filesystem::path Dir(const std::string& relative) {
        const std::filesystem::path dir =
            std::filesystem::path(Root.path().toStdString()) / relative;
        std::filesystem::create_directories(dir);
        return dir;
    }

    QTemporaryDir Root;
    TScopedEnv Env;
};

TEST_F(InstalledTreeTest, SoundIsFoundHereThenBesideThenInTheDataFolderThenTheStandardOnes) {
    // The games folder plays the executable's folder, and data is the share/gyrovant folder next
    // to it.
    const std::filesystem::path work = Dir("work"), games = Dir("usr/games"),
                                data = Dir("usr/share/gyrovant"), standard = Dir("xdg/gyrovant");
    // Each name has one holder fewer than the one before, so the expected folder is the first that
    // is left: c.wav lies in data and standard and must come from data.
    const struct {
        std::string Name;
        std::vector<std::filesystem::path> Holders;
        std::filesystem::path Expected;
    } cases[] = {
        {"a.wav", {work, games, data, standard}, work},
        {"b.wav", {games, data, standard}, games},
        {"c.wav", {data, standard}, data},
        {"d.wav", {standard}, standard},
        {"e.wav", {}, {}},
    };
    for (const auto& c : cases) {
        for (const auto& holder : c.Holders)
            Touch(holder / c.Name);
    }
    ASSERT_TRUE(SetCurrentDir(work.string()));
    for (const auto& c : cases) {
        // Joining an empty folder with "e.wav" would give "e.wav", so the not-found case is
        // spelled out.
        const std::string expected = c.Expected.empty() ? "" : (c.Expected / c.Name).string();
        // The second argument stands in for the real executable's folder.
        EXPECT_EQ(ResolveSoundFile(c.Name, games.string() + "/"), expected) << c.Name;
    }
}

TEST_F(InstalledTreeTest, InstalledMeansAGamesFolderBesideTheDataFolder) {
    const std::filesystem::path data = Dir("usr/share/gyrovant");
    Dir("usr/games");
    // Needed on disk too, so that the case with usr/bin/../games leads to a real folder.
    Dir("usr/bin");
    Dir("opt/games");
    Dir("local/share");
    Dir("local/games");
    Touch(Root.path().toStdString() + "/local/share/gyrovant"); // a file, not a folder
    const std::string root = Root.path().toStdString();
    // Only usr has both games and share/gyrovant as folders: opt lacks the share folder and local
    // has a file in its place. The result ends in a slash whether or not the argument did.
    const struct {
        std::string ExecutableDir;
        std::string Expected;
    } cases[] = {
        {root + "/usr/games/", data.string() + "/"},
        {root + "/usr/games", data.string() + "/"},
        {root + "/usr/bin/../games/", data.string() + "/"},
        {root + "/usr/bin/", ""},
        {root + "/opt/games/", ""},
        {root + "/local/games/", ""},
        {ExecutableDir(), ""}, // the build tree
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstalledDataDir(c.ExecutableDir), c.Expected) << c.ExecutableDir;
    }
}

TEST_F(ServicesTest, DocumentTargetsBecomeAddresses) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const std::string file = work.filePath("help text.txt").toStdString();
    Touch(file);
    const struct {
        std::string Target;
        std::string Url;
    } cases[] = {
        {"MailTo:hello@gyrovant.example.org", "mailto:hello@gyrovant.example.org"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"https://gyrovant.example.org/?donate", "https://gyrovant.example.org/?donate"},
        {"gyrovant.example.org", "http://gyrovant.example.org"},
        {file, "file://" + work.path().toStdString() + "/help%20text.txt"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentUrl(c.Target), c.Url) << c.Target;
    }
    EXPECT_FALSE(OpenDocument(""));
}

TEST_F(ServicesTest, ProgramGetsItsArgumentsVerbatimInItsFolder) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Shell characters in an argument stay part of a file name.
    const std::string name = "a b;echo x>c $HOME";
    ASSERT_TRUE(StartProgram("touch", {name}, work.path().toStdString()));
    const QString made = work.filePath(QString::fromStdString(name));
    // A true result means the program started, not that it has finished, so the file is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(made); }, 10000));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QString::fromStdString(name)});
    // A program that cannot be started, or an empty name, is reported as false.
    EXPECT_FALSE(StartProgram("gyrovant-no-such-program", {}, ""));
    EXPECT_FALSE(StartProgram("", {}, ""));
}

TEST_F(ServicesTest, CurrentDirectoryFollowsSetCurrentDir) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(SetCurrentDir(work.path().toStdString()));
    // The temporary path may run through a symbolic link, so the canonical form is compared.
    EXPECT_EQ(CurrentDir(), QDir(work.path()).canonicalPath().toStdString());
    EXPECT_FALSE(SetCurrentDir(work.filePath("missing").toStdString()));
    EXPECT_FALSE(SetCurrentDir(""));
    // The two failed changes above must leave the directory as it was.
    EXPECT_EQ(CurrentDir(), QDir(work.path()).canonicalPath().toStdString());
}

TEST_F(ServicesTest, ScreensComeFromTheApplication) {
    // Starts as a null rectangle, which a union ignores, so the result is the bounding box of the
    // screens.
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) {
        all |= screen->geometry();
    }
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(DesktopSize(), (TSize{all.width(), all.height()}));
    EXPECT_EQ(PrimaryScreenSize(), (TSize{primary.width(), primary.height()}));
    EXPECT_GT(PrimaryScreenSize().cx, 0);
    EXPECT_EQ(MonitorCount(), QGuiApplication::screens().size());
    EXPECT_EQ(CanPlaceWindows(), !QGuiApplication::platformName().startsWith("wayland"));
    // The pointer's position cannot be known in advance, so this call only has to return.
    CursorPos();
    Beep();
}

TEST_F(ServicesTest, ExecutableFacts) {
    const std::string path = ExecutablePath();
    // This is the file name of the test binary, so renaming the binary means changing it here.
    EXPECT_EQ(ExecutableName(), "ServicesTest");
    // The folder ends in a slash, so the two parts join without a separator.
    EXPECT_EQ(ExecutableDir() + ExecutableName(), path);
    EXPECT_EQ(ExecutableDir().back(), '/');
    // Compares the files themselves, so two spellings of one path still match.
    EXPECT_TRUE(
        std::filesystem::equivalent(path, QCoreApplication::applicationFilePath().toStdString()));

    std::vector<std::string> expected;
    // mid(1) drops the program's own name, which CommandLineArguments leaves out.
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        expected.push_back(arg.toStdString());
    }
    EXPECT_EQ(CommandLineArguments(), expected);

    const TVersion version = ExecutableVersion();
    EXPECT_GE(version.Major, 1);
    for (int part : {version.Minor, version.Release, version.Build}) {
        EXPECT_GE(part, 0);
    }
}

} // namespace
} // namespace gyrovant
