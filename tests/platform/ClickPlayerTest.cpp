#include "platform/ClickPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Logs what reaches the sound server; Load fails for files named "bad…" and takes LoadTime
// on the server's clock.
struct TLog {
    std::vector<std::string> Calls;
    int Outputs = 0;
    TClickPlayer::TClock::time_point Now{};
    milliseconds LoadTime{0};
};

class TFakeOutput : public TSoundOutput {
public:
    explicit TFakeOutput(TLog& log) : FLog(log) {}
    bool Load(const std::string& path) override {
        FLog.Calls.push_back("load " + path);
        FLog.Now += FLog.LoadTime;
        return path.find("/bad") == std::string::npos;
    }
    void Play() override { FLog.Calls.push_back("play"); }
    void Cancel() override { FLog.Calls.push_back("cancel"); }

private:
    TLog& FLog;
};

class ClickPlayerTest : public testing::Test {
protected:
    TLog Log;
    TClickPlayer Player{[this] {
                            ++Log.Outputs;
                            return std::make_unique<TFakeOutput>(Log);
                        },
                        [](const std::string& name) {
                            return name == "missing.wav" ? std::string() : "/snd/" + name;
                        },
                        [this] { return Log.Now; }};
    const TClickPlayer::TClock::time_point T0{};

    // Clicks of one file asked for at the given milliseconds.
    const std::vector<std::string>& PlayAt(std::initializer_list<int> times) {
        for (int t : times) {
            Player.Play("click.wav", T0 + milliseconds(t));
        }
        Player.Flush();
        return Log.Calls;
    }
};

// A new click cuts off the last one only once that one has had 15 ms to sound: a late tick
// followed by one on time must not silence the late one.
TEST_F(ClickPlayerTest, NewClickCutsOffOnlyAClickBegunAtLeast15msAgo) {
    const struct {
        std::initializer_list<int> times;
        std::vector<std::string> after; // what follows the load and first play
    } cases[] = {
        {{0, 50, 100}, {"cancel", "play", "cancel", "play"}},
        {{0, 5, 50}, {"play", "cancel", "play"}},  // 5 ms apart: both sound
        {{0, 14, 29}, {"play", "cancel", "play"}}, // 14 ms: kept; 15 ms: cut off
        {{0, 3, 6, 9}, {"play", "play", "play"}},  // a burst overlaps
    };
    for (const auto& c : cases) {
        TLog& log = Log;
        log.Calls.clear();
        TClickPlayer player([&log] { return std::make_unique<TFakeOutput>(log); },
                            [](const std::string& name) { return "/snd/" + name; },
                            [&log] { return log.Now; });
        for (int t : c.times) {
            player.Play("click.wav", T0 + milliseconds(t));
        }
        player.Flush();
        std::vector<std::string> expected{"load /snd/click.wav", "play"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_THAT(log.Calls, ElementsAreArray(expected))
            << "first gap " << *(c.times.begin() + 1);
    }
}

// The first click opens the connection and loads the sound, which may take longer than a
// tick: it begins only then, so the next click, already waiting, must not cut it off.
TEST_F(ClickPlayerTest, SlowFirstClickIsNotCutOffByTheNext) {
    Log.LoadTime = milliseconds(60);
    EXPECT_THAT(PlayAt({0, 50, 100}),
                ElementsAre("load /snd/click.wav", "play", "play", "cancel", "play"));
}

// The sample is loaded once, and again only when the name resolves to another file; a
// missing or unplayable file is silent and does not stop later clicks.
TEST_F(ClickPlayerTest, SoundIsLoadedOnceAndMissingFilesAreSilent) {
    Player.Play("missing.wav", T0);
    Player.Play("click.wav", T0 + milliseconds(50));
    Player.Play("click.wav", T0 + milliseconds(100));
    Player.Play("bad.wav", T0 + milliseconds(150));
    Player.Play("other.wav", T0 + milliseconds(200));
    Player.Flush();
    EXPECT_THAT(Log.Calls,
                ElementsAre("load /snd/click.wav", "play", "cancel", "play", "load /snd/bad.wav",
                            "load /snd/other.wav", "cancel", "play"));
    EXPECT_EQ(Log.Outputs, 1);
}

// Nothing is opened before the first request; preparing opens and loads without a sound, and
// the click that follows plays what was loaded.
TEST_F(ClickPlayerTest, NothingIsOpenedBeforeTheFirstRequestAndPrepareOnlyLoads) {
    Player.Flush();
    EXPECT_EQ(Log.Outputs, 0);
    Player.Prepare("click.wav");
    Player.Flush();
    EXPECT_THAT(Log.Calls, ElementsAre("load /snd/click.wav"));
    EXPECT_THAT(PlayAt({0, 50}), ElementsAre("load /snd/click.wav", "play", "cancel", "play"));
    EXPECT_EQ(Log.Outputs, 1);
}

// The caller never waits for the sound server: a click asked for while the output is stuck
// returns, and the click is played once the output comes back.
TEST(ClickPlayerBlockingTest, PlayReturnsWhileTheOutputIsStuck) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int plays = 0;
    struct TStuckOutput : TSoundOutput {
        std::shared_future<void> Released;
        int* Plays;
        bool Load(const std::string&) override {
            Released.wait();
            return true;
        }
        void Play() override { ++*Plays; }
        void Cancel() override {}
    };
    TClickPlayer player(
        [&] {
            auto output = std::make_unique<TStuckOutput>();
            output->Released = released;
            output->Plays = &plays;
            return output;
        },
        [](const std::string& name) { return name; });
    player.Play("a.wav");
    player.Play("a.wav");
    // Both calls came back although the output has not finished loading.
    release.set_value();
    player.Flush();
    EXPECT_EQ(plays, 2);
}

} // namespace
} // namespace gyrovant
