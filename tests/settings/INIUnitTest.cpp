#include "settings/INIUnit.h"

#include "platform/Form.h"
#include "platform/Services.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gyrovant {
namespace {

std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// Bytes 1..255 (no NUL), so that the whole text is read.
std::string Junk(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(1 + random() % 255);
    return text;
}

std::string WithoutLineEnds(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// What a symbolic link holds; empty when the path is no link.
std::string LinkTarget(const std::string& path) {
    char target[4096];
    const ssize_t size = readlink(path.c_str(), target, sizeof target);
    return size < 0 ? std::string() : std::string(target, static_cast<std::size_t>(size));
}

// Permission tests mean nothing to a user who may write anywhere.
bool PermissionsApply(const std::string& path) {
    return access(path.c_str(), W_OK) != 0;
}

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Temp.isValid());
        Dir = Temp.path().toStdString() + "/";
        Path = Dir + DefaultTitle(ExecutableName()) + ".ini";
    }
    void TearDown() override {
        FinalizeSettings();
        Hooks().DesktopSize = nullptr;
        Hooks().MonitorWorkAreas = nullptr;
        QFile::setPermissions(QString::fromStdString(Dir),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Names that are not UTF-8 do not survive QTemporaryDir's own clean-up.
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }

    // One run of the program's store: start-up, what the run does, shut-down.
    void Start(const std::string& contents) {
        WriteAll(Path, contents);
        InitSettings(Dir);
    }

    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const QString& name :
             QDir(Temp.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }

    QTemporaryDir Temp;
    std::string Dir;
    std::string Path;
};

TEST(DefaultTitleTest, CutsAtFirstDotAndLowersAllButFirst) {
    const struct {
        std::string exe, title;
    } cases[] = {
        {"MyGame.EXE", "Mygame"}, {"gyrovant", "gyrovant"},
        {"GYRO.tar.gz", "Gyro"},  {"x", "x"},
        {".hidden", ""},          {"", ""},
        {"AB\xC4XY", "Ab\xC4xy"}, {"/opt/Game.d/Wheel", "Wheel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultTitle(c.exe), c.title) << c.exe;
}

TEST_F(SettingsTest, StartUpOpensTheFileNamedAfterTheExecutable) {
    InitSettings(Dir);
    EXPECT_EQ(SettingsFileName(), Path);
    FinalizeSettings();
    EXPECT_EQ(SettingsFileName(), "");
    EXPECT_EQ(ReadAll(Path), "") << "the file is created at the end even when nothing was read";

    InitSettings(Dir);
    EXPECT_TRUE(OpenSettings(DefaultTitle(ExecutableName()))) << "an empty file is a file";
}

// Installed (a games folder with share/gyrovant beside it) the file goes to the player's
// configuration folder; a portable copy keeps it beside the executable. Either way it is the
// same file, read at start and written at the end, and nothing lands in the other place.
TEST_F(SettingsTest, InstalledCopiesKeepTheFileInTheConfigurationFolder) {
    const std::string config = Dir + "home/.config";
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.c_str());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir + "usr/share/gyrovant")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir + "portable/share")));
    const std::string title = DefaultTitle(ExecutableName());
    const struct {
        std::string ExecutableDir, File, Elsewhere;
    } cases[] = {
        {Dir + "portable/games/", Dir + "portable/games/" + title + ".ini",
         config + "/gyrovant/" + title + ".ini"},
        {Dir + "usr/games/", config + "/gyrovant/" + title + ".ini",
         Dir + "usr/games/" + title + ".ini"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(c.ExecutableDir)));
        InitSettings(c.ExecutableDir);
        EXPECT_EQ(SettingsFileName(), c.File) << c.ExecutableDir;
        WriteInteger("Sectors", 7);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(c.File), "Sectors\t7\r\n") << c.ExecutableDir;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.Elsewhere))) << c.ExecutableDir;

        InitSettings(c.ExecutableDir);
        EXPECT_EQ(ReadInteger("Sectors", 12), 7) << "read back from " << c.File;
        FinalizeSettings();
    }
}

TEST_F(SettingsTest, FileNameTakesDirectoryAndExtensionOnlyWhenMissing) {
    const std::string base = Dir + "base/";
    const struct {
        std::string name, fileName;
    } cases[] = {
        {"Mygame", base + "Mygame.ini"},
        {"conf.cfg", base + "conf.cfg"},
        {"", base + ".ini"},
        {Dir + "etc.d/x", Dir + "etc.d/x.ini"},
        {Dir + "etc/x.y", Dir + "etc/x.y"},
        {"no-such-dir-gyrovant-test/x", "no-such-dir-gyrovant-test/x.ini"},
    };
    InitSettings(base);
    for (const auto& c : cases) {
        EXPECT_FALSE(OpenSettings(c.name)) << c.name;
        EXPECT_EQ(SettingsFileName(), c.fileName) << c.name;
    }
    // The shut-down save goes to a directory that does not exist, and so nowhere.
}

// File names are bytes: an executable named in another encoding than UTF-8 keeps its own
// bytes in the settings file's name, and reads back what it wrote.
TEST_F(SettingsTest, FileNameKeepsBytesThatAreNotUtf8) {
    const std::string name = Dir + "G\xFF\xFEgame";
    const std::string file = name + ".ini";
    InitSettings(Dir);
    OpenSettings(name);
    EXPECT_EQ(SettingsFileName(), file);
    WriteInteger("Sectors", 9);
    FinalizeSettings();
    struct stat info = {};
    ASSERT_EQ(stat(file.c_str(), &info), 0) << "no file with the executable's own bytes";
    const std::string replaced = Dir + "G\xEF\xBF\xBD\xEF\xBF\xBDgame.ini";
    EXPECT_NE(stat(replaced.c_str(), &info), 0) << "the bytes were replaced by U+FFFD";

    InitSettings(Dir);
    EXPECT_TRUE(OpenSettings(name));
    EXPECT_EQ(ReadInteger("Sectors", 12), 9);
}

TEST_F(SettingsTest, LinesKeepTheirOrderAndLineEndsBecomeCrLf) {
    using namespace std::string_literals;
    const struct {
        std::string file, written;
    } cases[] = {
        {"", ""},
        {"a\tb", "a\tb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"\n", "\r\n"},
        {"; note\r\n[Section]\r\nz\t1\r\n\tv\r\n", "; note\r\n[Section]\r\nz\t1\r\n\tv\r\n"},
        {"a\tb\0c\td\r\n"s, "a\tb\0c\td\r\n"s},
        {"\0junk\r\nk\tv"s, "\0junk\r\nk\tv\r\n"s},
    };
    for (const auto& c : cases) {
        WriteAll(Path, c.file);
        InitSettings(Dir);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), c.written) << testing::PrintToString(c.file);
    }
}

TEST_F(SettingsTest, EveryLineEndIsReadAsALineEnd) {
    const std::string files[] = {"Revs\t3\r\nFriction\t50", "Revs\t3\nFriction\t50\n",
                                 "Revs\t3\rFriction\t50\r"};
    for (const std::string& file : files) {
        Start(file);
        EXPECT_EQ(ReadInteger("Revs", 6), 3) << testing::PrintToString(file);
        EXPECT_EQ(ReadInteger("Friction", 80), 50) << testing::PrintToString(file);
        FinalizeSettings();
    }
}

TEST_F(SettingsTest, FirstRunWritesKeysInTheOrderTheyWereFirstLookedUp) {
    InitSettings(Dir);
    EXPECT_EQ(ReadInteger("Sectors", 12), 12);
    EXPECT_EQ(ReadInteger("Alpha", 0), 0);
    WriteInteger("Alpha", 1);
    WriteInteger("Revs", -2147483647 - 1);
    WriteString("Sectors", "26");
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "Sectors\t26\r\nAlpha\t1\r\nRevs\t-2147483648\r\n");

    InitSettings(Dir);
    EXPECT_EQ(ReadInteger("Sectors", 12), 26);
    EXPECT_EQ(ReadInteger("Revs", 6), -2147483647 - 1);
}

TEST_F(SettingsTest, KeysAreCaseSensitive) {
    Start("sectors\t7");
    EXPECT_EQ(ReadInteger("Sectors", 12), 12);
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "sectors\t7\r\nSectors\r\n");
}

TEST_F(SettingsTest, FirstOfTwoEqualKeysIsReadAndWritten) {
    Start("Revs\t3\r\nRevs\t9\r\n");
    EXPECT_EQ(FindOrAddKey("Revs"), 0);
    EXPECT_EQ(ReadInteger("Revs", 6), 3);
    WriteInteger("Revs", 5);
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "Revs\t5\r\nRevs\t9\r\n");
}

TEST_F(SettingsTest, IntegersAreTheValuesLeadingNumberAndDefaultOnlyWhenEmpty) {
    const struct {
        std::string line;
        std::int32_t value;
    } cases[] = {
        {"K\t12abc", 12}, {"K\tabc", 0},     {"K\t 7", 7},
        {"K\t", 42},      {"K", 42},         {"Other\t5", 42},
        {"K\t-15", -15},  {"K\t3\tmore", 3}, {"K\t-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        Start(c.line);
        EXPECT_EQ(ReadInteger("K", 42), c.value) << c.line;
        FinalizeSettings();
    }
}

TEST_F(SettingsTest, ValueIsEverythingAfterTheFirstTab) {
    Start("K\ta\tb\t\r\nE\t\r\nN\r\n");
    EXPECT_EQ(ReadString("K"), "a\tb\t");
    EXPECT_EQ(ReadString("E"), "");
    EXPECT_EQ(ReadString("N"), "");
    EXPECT_EQ(ReadString("Absent"), "");
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "K\ta\tb\t\r\nE\t\r\nN\r\nAbsent\r\n");
}

TEST_F(SettingsTest, LongValueReadsAs9999CharactersButIsWrittenBackWhole) {
    const std::string value = std::string(9999, 'x') + "y";
    Start("Long\t" + value + "\r\n");
    const std::string read = ReadString("Long");
    EXPECT_EQ(read.size(), 9999u);
    EXPECT_EQ(read, std::string(9999, 'x'));
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "Long\t" + value + "\r\n");
}

TEST_F(SettingsTest, ClosedStoreReadsEmptyAndIgnoresWrites) {
    const auto useClosedStore = [] {
        EXPECT_EQ(FindOrAddKey("K"), -1);
        EXPECT_EQ(ReadString("K"), "");
        EXPECT_EQ(ReadInteger("K", 42), 42);
        WriteString("K", "v");
        WriteInteger("K", 1);
        EXPECT_EQ(ReadString("K"), "");
        SaveSettings();
    };
    useClosedStore(); // before start-up
    Start("K\t5\r\n");
    EXPECT_EQ(ReadInteger("K", 42), 5);
    FinalizeSettings();
    useClosedStore(); // after shut-down
    EXPECT_EQ(ReadAll(Path), "K\t5\r\n");
}

TEST_F(SettingsTest, BadFilesReadWithoutHarmAndKeepTheirText) {
    using namespace std::string_literals;
    std::string manyLines;
    for (int i = 0; manyLines.size() < 10'000'000; ++i)
        manyLines += "Key" + std::to_string(i) + "\tvalue\n";
    manyLines += "Sectors\t9";
    const struct {
        const char* name;
        std::string file;
        std::int32_t sectors;
    } cases[] = {
        {"empty", "", 12},
        {"no final line end", "Alpha\t1\r\nSectors\t5", 5},
        {"binary junk", Junk(65536, 1), 12},
        {"NUL bytes before a key", "Alpha\t1\r\n\0\0Sectors\t5\r\n"s, 12},
        {"NUL inside a value", "Sectors\t3\0x\r\n"s, 3},
        {"NUL before later lines", "Alpha\t\0\r\nSectors\t5\r\nUnknown\tkept\r\n"s, 5},
        {"10 MB of junk", Junk(10'000'000, 2), 12},
        {"10 MB of lines", manyLines, 9},
    };
    for (const auto& c : cases) {
        Start(c.file);
        EXPECT_EQ(ReadInteger("Sectors", 12), c.sectors) << c.name;
        WriteInteger("Revs", 4);
        FinalizeSettings();

        // The text survives, NUL bytes included; only line ends may change, and new keys follow.
        const std::string kept = WithoutLineEnds(c.file);
        const std::string written = ReadAll(Path);
        EXPECT_TRUE(WithoutLineEnds(written).substr(0, kept.size()) == kept) << c.name;
        EXPECT_TRUE(written.ends_with("Revs\t4\r\n")) << c.name;
    }
}

TEST_F(SettingsTest, UnreadableSettingsLeaveTheDefaultsAndThePreviousFile) {
    // A directory in the file's place.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path)));
    InitSettings(Dir);
    EXPECT_EQ(ReadInteger("Sectors", 12), 12);
    WriteInteger("Sectors", 20);
    FinalizeSettings();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path)).isDir());
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(Path)));

    // A file without read permission.
    AsOrdinaryUser(Dir, [this] {
        WriteAll(Path, "Sectors\t7\r\n");
        QFile::setPermissions(QString::fromStdString(Path), {});
        if (!PermissionsApply(Path)) GTEST_SKIP() << "this user may read and write any file";
        InitSettings(Dir);
        EXPECT_EQ(ReadInteger("Sectors", 12), 12);
        WriteInteger("Sectors", 20);
        FinalizeSettings();
        QFile::setPermissions(QString::fromStdString(Path), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadAll(Path), "Sectors\t7\r\n");
    });
}

TEST_F(SettingsTest, SaveReplacesTheFileWholeAndLeavesNothingBeside) {
    Start("Sectors\t7\r\n");
    WriteInteger("Sectors", 8);
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), "Sectors\t8\r\n");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{Path.substr(Dir.size())});
}

// The disk fills up while the new file is written: a file size limit below its size. Both the
// buffered path (a small file) and the direct one (a large file) must give up.
TEST_F(SettingsTest, FailedWriteLeavesThePreviousFile) {
    const std::string previous = "Sectors\t7\r\nAlpha\t1\r\n";
    const struct {
        std::size_t valueSize;
        rlim_t limit;
    } cases[] = {{10, 16}, {1'000'000, 64 * 1024}};
    for (const auto& c : cases) {
        Start(previous);
        WriteString("Big", std::string(c.valueSize, 'b'));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = c.limit;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        FinalizeSettings();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        const std::string after = ReadAll(Path);
        EXPECT_EQ(after.size(), previous.size()) << c.valueSize;
        EXPECT_TRUE(after == previous) << c.valueSize;
        EXPECT_EQ(DirEntries(), std::vector<std::string>{Path.substr(Dir.size())}) << c.valueSize;
    }
}

// A read-only file is never replaced; a writable file in a read-only folder is written in
// place, since no new file can go beside it.
TEST_F(SettingsTest, UnwritablePlacesKeepTheFileOrWriteItInPlace) {
    AsOrdinaryUser(Dir, [this] {
        const std::string previous = "Sectors\t7\r\nAlpha\t1\r\n";
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const struct {
            const char* name;
            QFile::Permissions dir, file;
            std::string written;
        } cases[] = {
            {"directory not writable", QFile::ReadOwner | QFile::ExeOwner,
             QFile::ReadOwner | QFile::WriteOwner, "Sectors\t9\r\nAlpha\t1\r\n"},
            {"file read-only", all, QFile::ReadOwner, previous},
            {"neither writable", QFile::ReadOwner | QFile::ExeOwner, QFile::ReadOwner, previous},
        };
        for (const auto& c : cases) {
            Start(previous);
            QFile::setPermissions(QString::fromStdString(Path), c.file);
            QFile::setPermissions(QString::fromStdString(Dir), c.dir);
            if (!PermissionsApply(c.dir == all ? Path : Dir))
                GTEST_SKIP() << "this user may write anywhere";
            EXPECT_EQ(ReadInteger("Sectors", 12), 7) << c.name;
            WriteInteger("Sectors", 9);
            FinalizeSettings();
            QFile::setPermissions(QString::fromStdString(Dir), all);
            QFile::setPermissions(QString::fromStdString(Path),
                                  QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_EQ(ReadAll(Path), c.written) << c.name;
            EXPECT_EQ(DirEntries(), std::vector<std::string>{Path.substr(Dir.size())}) << c.name;
        }
    });
}

// Only a regular file is read, and only its first 16 MiB. Anything else in the file's place
// reads as no file, without blocking or filling memory, and is left as it was.
TEST_F(SettingsTest, OnlyRegularFilesAreReadAndNothingElseIsReplaced) {
    // As an ordinary user, so that a fault here cannot replace the real /dev/null.
    AsOrdinaryUser(Dir, [this] {
        const std::string fifo = Dir + "fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir + "folder")));
        const struct {
            const char* name;
            std::string target;
        } cases[] = {
            {"link to /dev/zero", "/dev/zero"},
            {"link to /dev/null", "/dev/null"},
            {"link to a FIFO", fifo},
            {"link to a folder", Dir + "folder"},
            {"link to a link to a FIFO", Dir + "fifo-link"},
            {"dangling link", Dir + "nowhere/settings.ini"},
        };
        ASSERT_EQ(symlink(fifo.c_str(), (Dir + "fifo-link").c_str()), 0);
        // Before any of this was checked, a FIFO blocked the start for ever.
        alarm(60);
        for (const auto& c : cases) {
            ASSERT_EQ(symlink(c.target.c_str(), Path.c_str()), 0) << c.name;
            InitSettings(Dir);
            EXPECT_EQ(ReadInteger("Sectors", 12), 12) << c.name;
            WriteInteger("Sectors", 20);
            FinalizeSettings();
            EXPECT_EQ(LinkTarget(Path), c.target) << c.name;
            ASSERT_EQ(unlink(Path.c_str()), 0);
        }
        struct stat info = {};
        EXPECT_TRUE(stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
        EXPECT_TRUE(stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Dir + "nowhere")));

        // The FIFO itself in the file's place.
        ASSERT_EQ(rename(fifo.c_str(), Path.c_str()), 0);
        InitSettings(Dir);
        EXPECT_EQ(ReadInteger("Sectors", 12), 12);
        FinalizeSettings();
        EXPECT_TRUE(stat(Path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
        alarm(0);
        ASSERT_EQ(unlink(Path.c_str()), 0);
    });
}

// Only the first 16 MiB of a file are read. A file with more is played with what was read and
// left as it is, since writing back the part read would lose the rest; one line says so. A
// file of exactly 16 MiB is read whole and saved.
TEST_F(SettingsTest, FileLargerThanTheReadingCapIsNeverRewritten) {
    constexpr std::size_t cap = 16 * 1024 * 1024;
    const std::string head = "Sectors\t5\r\nFiller0\t";
    const std::string over = head + std::string(cap, 'x') + "\r\nRevs\t3\r\n";
    Start(over);
    EXPECT_EQ(ReadInteger("Sectors", 12), 5);
    EXPECT_EQ(ReadInteger("Revs", 6), 6) << "a key past the cap";
    WriteInteger("Sectors", 9);
    testing::internal::CaptureStderr();
    FinalizeSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gyrovant: settings not saved to " + Path +
                  ": it is larger than 16 MiB and was read only in part, so it is kept\n");
    EXPECT_TRUE(ReadAll(Path) == over) << "the file was rewritten";

    const std::string exact = head + std::string(cap - head.size() - 2, 'x') + "\r\n";
    Start(exact);
    WriteInteger("Sectors", 9);
    testing::internal::CaptureStderr();
    FinalizeSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ReadAll(Path) == "Sectors\t9" + exact.substr(9));
}

// A file of 16 MiB of bare line ends holds 16.7 million empty lines: they are loaded, read and
// saved within a little more than the file's own size. Run under an address-space limit, so that
// a store costing many times that fails outright.
TEST_F(SettingsTest, FileOfMillionsOfEmptyLinesIsHeldInLittleMoreThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
    constexpr std::size_t size = 16 * 1024 * 1024;
    WriteAll(Path, std::string(size, '\n'));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process uses now, and room for the file's text and the saved text, CR LF each.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) +
                             4 * size + 32 * 1024 * 1024;
        const rlimit small{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &small) != 0) _exit(3);
        try {
            InitSettings(Dir);
            const bool read = ReadInteger("Sectors", 12) == 12;
            WriteInteger("Sectors", 5);
            FinalizeSettings();
            _exit(read ? 0 : 1);
        } catch (const std::bad_alloc&) {
            _exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 4) << "the store ran out of memory";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string expected;
    for (std::size_t i = 0; i < size; ++i)
        expected += "\r\n";
    expected += "Sectors\t5\r\n";
    EXPECT_TRUE(ReadAll(Path) == expected);
}

TEST_F(SettingsTest, LinkToARegularFileIsWrittenThrough) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir + "real")));
    const std::string target = Dir + "real/settings.ini";
    WriteAll(target, "Sectors\t7\r\n");
    ASSERT_EQ(symlink("real/settings.ini", Path.c_str()), 0);
    InitSettings(Dir);
    EXPECT_EQ(ReadInteger("Sectors", 12), 7);
    WriteInteger("Sectors", 8);
    FinalizeSettings();
    EXPECT_EQ(LinkTarget(Path), "real/settings.ini");
    EXPECT_EQ(ReadAll(target), "Sectors\t8\r\n");
}

// Another name of the file (a hard link) keeps seeing the file: it is written in place.
TEST_F(SettingsTest, HardLinkedFileIsWrittenInPlace) {
    const std::string other = Dir + "other.ini";
    WriteAll(Path, "Sectors\t7\r\n");
    ASSERT_EQ(link(Path.c_str(), other.c_str()), 0);
    struct stat before = {};
    ASSERT_EQ(stat(Path.c_str(), &before), 0);
    InitSettings(Dir);
    WriteString("Sectors", "8 and a longer value than before");
    FinalizeSettings();
    struct stat after = {};
    ASSERT_EQ(stat(Path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(ReadAll(other), "Sectors\t8 and a longer value than before\r\n");

    InitSettings(Dir);
    WriteString("Sectors", "1");
    FinalizeSettings();
    EXPECT_EQ(ReadAll(other), "Sectors\t1\r\n");
}

// Root saving a player's file (sudo, a system service) must not take it over.
TEST_F(SettingsTest, ReplacedFileKeepsItsOwnerAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    WriteAll(Path, "Sectors\t7\r\n");
    ASSERT_EQ(chown(Path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(Path.c_str(), 0640), 0);
    InitSettings(Dir);
    WriteInteger("Sectors", 8);
    FinalizeSettings();
    struct stat info = {};
    ASSERT_EQ(stat(Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, uid);
    EXPECT_EQ(info.st_gid, gid);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(Path), "Sectors\t8\r\n");
}

// A file the player may write but does not own (root's, left by a save under sudo) would become
// the player's if it were replaced: it is written in place and keeps its owner and group.
TEST_F(SettingsTest, FileWhoseOwnerCannotBeKeptIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
    } cases[] = {{"root's file", 0, 0}, {"the player's file in root's group", uid, 0}};
    for (const auto& c : cases) {
        WriteAll(Path, "Sectors\t7\r\n");
        ASSERT_EQ(chown(Path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(Path.c_str(), 0666), 0);
        struct stat before = {};
        ASSERT_EQ(stat(Path.c_str(), &before), 0);
        AsOrdinaryUser(Dir, [&] {
            InitSettings(Dir);
            WriteString("Sectors", "8 and a longer value than before");
            FinalizeSettings();
        });
        struct stat after = {};
        ASSERT_EQ(stat(Path.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner) << c.name;
        EXPECT_EQ(after.st_gid, c.group) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mode & 07777, 0666u) << c.name;
        EXPECT_EQ(ReadAll(Path), "Sectors\t8 and a longer value than before\r\n") << c.name;
        EXPECT_EQ(DirEntries(), std::vector<std::string>{Path.substr(Dir.size())}) << c.name;
    }
}

// A save killed before its rename leaves its temporary; the next save removes it, and only
// temporaries of its own name that no running save holds.
TEST_F(SettingsTest, NextSaveRemovesStaleTemporaries) {
    const std::string name = Path.substr(Dir.size());
    const std::string stale[] = {"." + name + ".tmp-Ab12Cd", "." + name + ".tmp-zzzzzz"};
    const std::string kept[] = {"." + name + ".tmp-abc", name + ".backup",
                                "." + name + ".tmp-ab.def", ".other.ini.tmp-abcdef",
                                "." + name + ".tmp-held12"};
    for (const std::string& file : stale)
        WriteAll(Dir + file, "Sectors\t1\r\n");
    for (const std::string& file : kept)
        WriteAll(Dir + file, "Sectors\t1\r\n");
    // One still being written by another instance holds its lock.
    const int held = open((Dir + kept[4]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    Start("Sectors\t7\r\n");
    FinalizeSettings();
    close(held);
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> entries = DirEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
}

TEST_F(SettingsTest, TextIsLoadedAndGivenBackWithoutAFile) {
    using namespace std::string_literals;
    LoadSettingsText("Sectors\t5\nRevs\r\rAlpha\t1\0junk"s);
    EXPECT_EQ(ReadInteger("Sectors", 12), 5);
    WriteInteger("Revs", 3);
    EXPECT_EQ(SettingsText(), "Sectors\t5\r\nRevs\t3\r\n\r\nAlpha\t1\0junk\r\n"s);
    SaveSettings();
    EXPECT_EQ(DirEntries(), std::vector<std::string>{});
    FinalizeSettings();
    EXPECT_EQ(SettingsText(), "");
}

// Editors on other systems begin a file with a UTF-8 byte order mark: it is no part of the first
// key, and it is written back in front.
TEST_F(SettingsTest, ByteOrderMarkIsSkippedOnReadingAndKeptOnWriting) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string file;
        std::int32_t sectors;
        std::string written;
    } cases[] = {
        {mark + "Sectors\t20\r\nRevs\t3\r\n", 20, mark + "Sectors\t21\r\nRevs\t3\r\n"},
        {mark, 12, mark + "Sectors\t21\r\n"},
        {"Sectors\t20\r\n", 20, "Sectors\t21\r\n"},
        // Only at the start is it a mark.
        {"Revs\t3\r\n" + mark + "Sectors\t20\r\n", 12,
         "Revs\t3\r\n" + mark + "Sectors\t20\r\nSectors\t21\r\n"},
    };
    for (const auto& c : cases) {
        Start(c.file);
        EXPECT_EQ(ReadInteger("Sectors", 12), c.sectors) << testing::PrintToString(c.file);
        WriteInteger("Sectors", 21);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), c.written) << testing::PrintToString(c.file);
    }
    // A first key that itself begins with those bytes keeps them through a save and a reload.
    Start("");
    WriteString(mark + "Odd", "1");
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), mark + mark + "Odd\t1\r\n");
    Start(ReadAll(Path));
    EXPECT_EQ(ReadString(mark + "Odd"), "1");
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path), mark + mark + "Odd\t1\r\n");
}

// Root may write any file whatever its mode: the mode decides. A failed save says so in one
// line on standard error.
TEST_F(SettingsTest, FileThatNobodyMayWriteIsNotWrittenEvenByRoot) {
    for (const mode_t mode : {0444, 0400, 0555}) {
        Start("Sectors\t7\r\n");
        ASSERT_EQ(chmod(Path.c_str(), mode), 0);
        WriteInteger("Sectors", 9);
        testing::internal::CaptureStderr();
        FinalizeSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(chmod(Path.c_str(), 0600), 0);
        EXPECT_EQ(ReadAll(Path), "Sectors\t7\r\n") << std::oct << mode;
        EXPECT_EQ(said, "gyrovant: settings not saved to " + Path + ": the file is read-only\n")
            << std::oct << mode;
    }
}

TEST_F(SettingsTest, FailedSaveSaysWhereAndWhyInOneLine) {
    // A folder in the file's place.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path)));
    InitSettings(Dir);
    testing::internal::CaptureStderr();
    FinalizeSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gyrovant: settings not saved to " + Path + ": not a regular file\n");
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(Path)));

    // A folder that does not exist.
    InitSettings(Dir);
    OpenSettings(Dir + "gone/x.ini");
    testing::internal::CaptureStderr();
    FinalizeSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gyrovant: settings not saved to " + Dir + "gone/x.ini: No such file or directory\n");

    // A save that succeeds says nothing.
    InitSettings(Dir);
    testing::internal::CaptureStderr();
    FinalizeSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // An installed copy, and a home without .config that this user may not write: the reason is
    // that of making the folder, not of the file that is then missing.
    AsOrdinaryUser(Dir, [this] {
        const std::string exeDir = Dir + "usr/games/", home = Dir + "home";
        for (const std::string& dir : {exeDir, Dir + "usr/share/gyrovant", home})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
        ASSERT_EQ(chmod(home.c_str(), 0555), 0);
        if (access(home.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
        TScopedEnv env;
        env.Unset("XDG_CONFIG_HOME");
        env.Set("HOME", home.c_str());
        InitSettings(exeDir);
        testing::internal::CaptureStderr();
        FinalizeSettings();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "gyrovant: settings not saved to " + home + "/.config/gyrovant/" +
                      DefaultTitle(ExecutableName()) + ".ini: Permission denied\n");
    });
}

// An installed copy settles its configuration folder once, at start-up, to an absolute path.
// A relative XDG_CONFIG_HOME is ignored (it would follow the current folder, which the About
// box's links move to "/"); without a home folder the file goes beside the executable.
TEST_F(SettingsTest, InstalledCopyKeepsItsFileInAnAbsoluteFolderSettledAtStart) {
    const std::string exeDir = Dir + "usr/games/";
    const std::string home = Dir + "home";
    for (const std::string& dir : {exeDir, Dir + "usr/share/gyrovant", home, Dir + "work"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    const std::string file = DefaultTitle(ExecutableName()) + ".ini";
    const char* unset = nullptr;
    const std::string xdg = Dir + "xdg", noHome = Dir + "no-such-home", fileHome = home + "/file";
    const struct {
        const char *xdg, *home;
        std::string expected;
    } cases[] = {
        {"relative/config", home.c_str(), home + "/.config/gyrovant/" + file},
        {"", home.c_str(), home + "/.config/gyrovant/" + file},
        {unset, home.c_str(), home + "/.config/gyrovant/" + file},
        {xdg.c_str(), unset, xdg + "/gyrovant/" + file},
        {unset, unset, exeDir + file},
        {unset, "", exeDir + file},
        {unset, "relative-home", exeDir + file},
        {unset, noHome.c_str(), exeDir + file},
        {"relative/config", fileHome.c_str(), exeDir + file},
    };
    WriteAll(home + "/file", "");
    const QString startFolder = QDir::currentPath();
    for (const auto& c : cases) {
        const std::string name =
            std::string(c.xdg ? c.xdg : "(unset)") + ", HOME " + (c.home ? c.home : "(unset)");
        TScopedEnv env;
        c.xdg != nullptr ? env.Set("XDG_CONFIG_HOME", c.xdg) : env.Unset("XDG_CONFIG_HOME");
        c.home != nullptr ? env.Set("HOME", c.home) : env.Unset("HOME");
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Dir + "work")));
        InitSettings(exeDir);
        EXPECT_EQ(SettingsFileName(), c.expected) << name;
        WriteInteger("Sectors", 7);
        // An About link moves the current folder before the save at the end.
        ASSERT_TRUE(QDir::setCurrent("/"));
        FinalizeSettings();
        EXPECT_EQ(ReadAll(c.expected), "Sectors\t7\r\n") << name;
        QFile::remove(QString::fromStdString(c.expected));
    }
    ASSERT_TRUE(QDir::setCurrent(startFolder));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Dir + "work/relative")));
    EXPECT_FALSE(QFileInfo::exists("/.config/gyrovant/" + QString::fromStdString(file)));

    // No home, and a folder this user may not write beside the executable: nothing is saved,
    // and one line says so at start.
    AsOrdinaryUser(Dir, [&] {
        const std::string games = Dir + "opt/games/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(games)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir + "opt/share/gyrovant")));
        ASSERT_EQ(chmod(games.c_str(), 0555), 0);
        if (access(games.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
        TScopedEnv env;
        env.Unset("XDG_CONFIG_HOME");
        env.Unset("HOME");
        testing::internal::CaptureStderr();
        InitSettings(games);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(SettingsFileName(), "");
        EXPECT_EQ(said, "gyrovant: no home folder, and " + games +
                            " cannot be written: settings will not be saved\n");
        EXPECT_EQ(ReadInteger("Sectors", 12), 12);
        WriteInteger("Sectors", 7);
        EXPECT_EQ(ReadInteger("Sectors", 12), 7) << "the store still works in memory";
        FinalizeSettings();
        EXPECT_EQ(QDir(QString::fromStdString(games))
                      .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                  QStringList());
    });
}

// HOME and XDG_CONFIG_HOME are the bytes the environment holds: a folder whose name is not UTF-8
// is used as it is, neither replaced by another name nor made beside it.
TEST_F(SettingsTest, ConfigurationFolderKeepsBytesThatAreNotUtf8) {
    const std::string exeDir = Dir + "usr/games/";
    for (const std::string& dir : {exeDir, Dir + "usr/share/gyrovant"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    const std::string home = Dir + "h\xE9", xdg = Dir + "x\xFF";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const std::string file = DefaultTitle(ExecutableName()) + ".ini";
    const struct {
        const char* xdg;
        std::string expected;
    } cases[] = {
        {nullptr, home + "/.config/gyrovant/" + file},
        {xdg.c_str(), xdg + "/gyrovant/" + file},
    };
    for (const auto& c : cases) {
        TScopedEnv env;
        env.Set("HOME", home.c_str());
        c.xdg != nullptr ? env.Set("XDG_CONFIG_HOME", c.xdg) : env.Unset("XDG_CONFIG_HOME");
        InitSettings(exeDir);
        EXPECT_EQ(SettingsFileName(), c.expected);
        WriteInteger("Sectors", 7);
        FinalizeSettings();
        InitSettings(exeDir);
        EXPECT_EQ(ReadInteger("Sectors", 12), 7) << testing::PrintToString(c.expected);
        FinalizeSettings();
    }
    struct stat info = {};
    for (const std::string& replaced : {Dir + "h\xEF\xBF\xBD", Dir + "x\xEF\xBF\xBD"})
        EXPECT_NE(stat(replaced.c_str(), &info), 0) << "made " << testing::PrintToString(replaced);
}

// A save stopped after any of its steps (kill -9, or a crash of the machine once what was
// written has reached the disk) leaves the old or the new settings, never a mix: in place
// (a file with hard links, a folder that takes no new file) as well as by replacement.
TEST_F(SettingsTest, SaveStoppedAtAnyStepLeavesTheOldOrTheNewSettings) {
    const std::string oldText = "Sectors\t17\r\nAlpha\t1\r\nEliminate\t0\r\nRevs\t3\r\n"
                                "Friction\t50\r\nUnknown\tkept as it is\r\n";
    const auto newText = [&](const std::string& sectors) {
        return "Sectors\t" + sectors + oldText.substr(oldText.find("\r\n"));
    };
    // Runs the save in a child stopped at each step in turn until one finishes; the next start
    // reads what it left. prepare() sets up the file before each run.
    const auto stopAtEachStep = [&](const std::string& name, const std::string& sectors,
                                    const std::function<void()>& prepare) {
        for (int stopAt = 0; stopAt < 20; ++stopAt) {
            prepare();
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int step = 0;
                SaveFaultHook() = [&](std::string_view) {
                    if (step++ == stopAt) raise(SIGKILL);
                };
                InitSettings(Dir);
                WriteString("Sectors", sectors);
                FinalizeSettings();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            InitSettings(Dir);
            const std::string read = SettingsText();
            FinalizeSettings();
            EXPECT_TRUE(read == oldText || read == newText(sectors))
                << name << ", stopped before step " << stopAt << ": "
                << testing::PrintToString(read);
            if (finished) {
                EXPECT_EQ(read, newText(sectors)) << name;
                EXPECT_EQ(ReadAll(Path), newText(sectors)) << name;
                EXPECT_GE(stopAt, 4) << name << ": too few steps to stop at";
                return;
            }
        }
        ADD_FAILURE() << name << ": the save never finished";
    };
    const std::string other = Dir + "other.ini";
    const auto hardLinked = [&] {
        QFile::remove(QString::fromStdString(other));
        WriteAll(Path, oldText);
        ASSERT_EQ(link(Path.c_str(), other.c_str()), 0);
    };
    stopAtEachStep("hard link, shorter text", "8", hardLinked);
    stopAtEachStep("hard link, longer text", std::string(500, '9'), hardLinked);
    stopAtEachStep("replaced", "8", [&] {
        QFile::remove(QString::fromStdString(other));
        WriteAll(Path, oldText);
    });
    QFile::remove(QString::fromStdString(other));
    QFile::remove(QString::fromStdString(Path));
    AsOrdinaryUser(Dir, [&] {
        const auto readOnlyFolder = [&] {
            ASSERT_EQ(chmod(Dir.c_str(), 0700), 0);
            WriteAll(Path, oldText);
            ASSERT_EQ(chmod(Dir.c_str(), 0500), 0);
        };
        readOnlyFolder();
        if (access(Dir.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
        stopAtEachStep("read-only folder, shorter text", "8", readOnlyFolder);
        stopAtEachStep("read-only folder, longer text", std::string(500, '9'), readOnlyFolder);
        ASSERT_EQ(chmod(Dir.c_str(), 0700), 0);
    });
}

// What an in-place save stopped midway leaves, read by the next start: a complete record of the
// new text stands for the file, one cut short for the old text.
TEST_F(SettingsTest, InterruptedInPlaceSaveIsReadAsTheOldOrTheNewText) {
    const std::string oldText = "Sectors\t7\r\nRevs\t3\r\n";
    const std::string newText = "Sectors\t8\r\nRevs\t3\r\n";
    std::string record;
    {
        // The record as a save in place writes it, taken from a save stopped before the overwrite.
        WriteAll(Path, oldText);
        ASSERT_EQ(link(Path.c_str(), (Dir + "other.ini").c_str()), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveFaultHook() = [](std::string_view step) {
                if (step == "overwrite") raise(SIGKILL);
            };
            InitSettings(Dir);
            WriteInteger("Sectors", 8);
            FinalizeSettings();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string left = ReadAll(Path);
        ASSERT_TRUE(left.starts_with(oldText)) << testing::PrintToString(left);
        record = left.substr(oldText.size());
        ASSERT_TRUE(record.ends_with(newText)) << testing::PrintToString(left);
    }
    std::string corrupted = record;
    corrupted[corrupted.size() - 3] = 'x';
    const struct {
        const char* name;
        std::string file, read;
    } cases[] = {
        {"complete record", oldText + record, newText},
        {"record cut short", oldText + record.substr(0, record.size() - 4), oldText},
        {"record damaged", oldText + corrupted, oldText},
        {"new text over the old, record still there", newText + record, newText},
        {"record after a record cut short", oldText + record.substr(0, record.size() - 1) + record,
         newText},
    };
    for (const auto& c : cases) {
        WriteAll(Path, c.file);
        InitSettings(Dir);
        EXPECT_EQ(SettingsText(), c.read) << c.name;
        FinalizeSettings();
    }
}

// Window placement on a 1920 x 1080 desktop.
class PlacementTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Hooks().DesktopSize = [] { return TSize{1920, 1080}; };
        Hooks().MonitorWorkAreas = [] { return std::vector<TRect>{{0, 0, 1920, 1080}}; };
        Form.setObjectName("MainForm");
        Form.SetLeft(4);
        Form.SetTop(4);
        Form.SetWidth(519);
        Form.SetHeight(464);
    }

    TForm Form;
};

TEST_F(PlacementTest, FirstRunWritesGameSettingsThenPlacementInLookupOrder) {
    InitSettings(Dir);
    const char* gameKeys[] = {"Sectors", "Alpha", "Eliminate", "Revs", "Friction"};
    const int defaults[] = {12, 0, 0, 6, 80};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadInteger(gameKeys[i], defaults[i]), defaults[i]);
    RestoreWindowPlacement(Form);
    EXPECT_EQ(Form.Left(), 4);
    EXPECT_EQ(Form.Width(), 519);
    for (int i = 0; i < 5; ++i)
        WriteInteger(gameKeys[i], defaults[i]);
    Form.SetLeft(40);
    Form.SetHeight(300);
    SaveWindowPlacement(Form);
    FinalizeSettings();
    EXPECT_EQ(ReadAll(Path),
              "Sectors\t12\r\nAlpha\t0\r\nEliminate\t0\r\nRevs\t6\r\nFriction\t80\r\n"
              "WinMainFormLeft\t40\r\nWinMainFormTop\t4\r\n"
              "WinMainFormWidth\t519\r\nWinMainFormHeight\t300\r\n");

    TForm next;
    next.setObjectName("MainForm");
    InitSettings(Dir);
    RestoreWindowPlacement(next);
    EXPECT_EQ(next.Left(), 40);
    EXPECT_EQ(next.Top(), 4);
    EXPECT_EQ(next.Width(), 519);
    EXPECT_EQ(next.Height(), 300);
}

TEST_F(PlacementTest, MinimisedOrMaximisedWindowKeepsTheStoredPlacement) {
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        // First run: the keys read at restore stay key-only lines.
        QFile::remove(QString::fromStdString(Path));
        InitSettings(Dir);
        RestoreWindowPlacement(Form);
        Form.setWindowState(state);
        SaveWindowPlacement(Form);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), "WinMainFormLeft\r\nWinMainFormTop\r\n"
                                 "WinMainFormWidth\r\nWinMainFormHeight\r\n");

        // Stored values are kept as they were.
        const std::string stored = "WinMainFormLeft\t10\r\nWinMainFormTop\t20\r\n"
                                   "WinMainFormWidth\t300\r\nWinMainFormHeight\t200\r\n";
        Start(stored);
        SaveWindowPlacement(Form);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), stored);
        Form.setWindowState(Qt::WindowNoState);
    }
}

// The stored values reach the window through RestoredRect, whose cases have a table of their
// own; here the reading and the applying.
TEST_F(PlacementTest, StoredValuesAreAppliedAsRestoredRectPutsThem) {
    Hooks().DesktopSize = [] { return TSize{1920, 1080}; };
    Start("WinMainFormLeft\t-300\r\nWinMainFormTop\t1048\r\n"
          "WinMainFormWidth\t3000\r\nWinMainFormHeight\t50\r\n");
    RestoreWindowPlacement(Form);
    EXPECT_EQ(Form.Left(), -300);
    EXPECT_EQ(Form.Top(), 0);
    EXPECT_EQ(Form.Width(), 3000);
    EXPECT_EQ(Form.Height(), 100);
}

TEST_F(PlacementTest, OnlySizeableWindowsRestoreTheirSize) {
    const struct {
        TBorderStyle style;
        bool sized;
    } cases[] = {
        {TBorderStyle::bsSizeable, true},    {TBorderStyle::bsSizeToolWin, true},
        {TBorderStyle::bsSingle, false},     {TBorderStyle::bsDialog, false},
        {TBorderStyle::bsToolWindow, false}, {TBorderStyle::bsNone, false},
    };
    for (const auto& c : cases) {
        TForm dialog;
        dialog.setObjectName("Dialog");
        dialog.SetBorderStyle(c.style);
        dialog.SetWidth(350);
        dialog.SetHeight(250);
        const int width = dialog.Width(), height = dialog.Height();
        Start("WinDialogLeft\t100\r\nWinDialogTop\t50\r\n"
              "WinDialogWidth\t800\r\nWinDialogHeight\t600\r\n");
        RestoreWindowPlacement(dialog);
        const int style = static_cast<int>(c.style);
        EXPECT_EQ(dialog.Left(), 100) << style;
        EXPECT_EQ(dialog.Top(), 50) << style;
        EXPECT_EQ(dialog.Width(), c.sized ? 800 : width) << style;
        EXPECT_EQ(dialog.Height(), c.sized ? 600 : height) << style;

        // Saving writes all four whatever the border.
        SaveWindowPlacement(dialog);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), "WinDialogLeft\t100\r\nWinDialogTop\t50\r\nWinDialogWidth\t" +
                                     std::to_string(dialog.Width()) + "\r\nWinDialogHeight\t" +
                                     std::to_string(dialog.Height()) + "\r\n")
            << style;
    }
}

TEST_F(PlacementTest, KeyOnlyOrMissingPlacementKeepsTheWindowAsItIs) {
    Start("WinMainFormLeft\r\nWinMainFormTop\t\r\n");
    RestoreWindowPlacement(Form);
    EXPECT_EQ(Form.Left(), 4);
    EXPECT_EQ(Form.Top(), 4);
    EXPECT_EQ(Form.Width(), 519);
    EXPECT_EQ(Form.Height(), 464);
}

// A window manager that frames the window (left 1, top 20, right 1, bottom 5) only once it
// is shown, as a real one does after the map.
class TFramedForm : public TForm {
public:
    // Qt's test platform draws no frame of its own around a frameless window.
    TFramedForm() { setWindowFlag(Qt::FramelessWindowHint); }
    bool Framed = false;

protected:
    QMargins FrameMargins() const override { return Framed ? QMargins(1, 20, 1, 5) : QMargins(); }
};

TEST_F(PlacementTest, StoredPlacementIsTheOuterFrameAndDoesNotCreepAcrossRuns) {
    const std::string stored = "WinMainFormLeft\t200\r\nWinMainFormTop\t100\r\n"
                               "WinMainFormWidth\t600\r\nWinMainFormHeight\t400\r\n";
    WriteAll(Path, stored);
    for (int run = 1; run <= 3; ++run) {
        InitSettings(Dir);
        TFramedForm form;
        form.setObjectName("MainForm");
        // Created first: Qt's test platform shifts a window placed before it exists.
        form.winId();
        RestoreWindowPlacement(form);
        form.show();
        form.Framed = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == QRect(201, 120, 598, 375); }))
            << run << ": client at " << form.geometry().x() << "," << form.geometry().y() << " "
            << form.geometry().width() << "x" << form.geometry().height();
        EXPECT_EQ(form.Left(), 200) << run;
        EXPECT_EQ(form.Top(), 100) << run;
        EXPECT_EQ(form.Width(), 600) << run;
        EXPECT_EQ(form.Height(), 400) << run;
        SaveWindowPlacement(form);
        FinalizeSettings();
        EXPECT_EQ(ReadAll(Path), stored) << run;
    }
}

TEST_F(PlacementTest, TheWaitForAFrameEndsAndWhatMovedMeanwhileStays) {
    // A frame that never comes: after the wait, one turning up late moves nothing.
    TFramedForm late;
    late.SetLeft(30);
    late.SetWidth(300);
    late.show();
    QTest::qWait(2200);
    const QRect settled = late.geometry();
    late.Framed = true;
    QTest::qWait(100);
    EXPECT_EQ(late.geometry(), settled);

    // Sized by other means before the frame is known: that size stays, the position follows.
    TFramedForm resized;
    resized.winId(); // as above
    resized.SetLeft(200);
    resized.SetTop(100);
    resized.SetWidth(600);
    resized.SetHeight(400);
    resized.show();
    resized.resize(500, 300);
    resized.Framed = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return resized.geometry().topLeft() == QPoint(201, 120); }));
    EXPECT_EQ(resized.size(), QSize(500, 300));
}

} // namespace
} // namespace gyrovant
