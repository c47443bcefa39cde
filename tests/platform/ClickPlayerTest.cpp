#include "platform/ClickPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Logs what reaches the sound server; Load fails for files named "bad…" and takes LoadTime
// on the server's clock, and Play fails for files named "mute…".
struct TLog {
    std::vector<std::string> Calls;
    int Outputs = 0;
    TClickPlayer::TClock::time_point Now{};
    milliseconds LoadTime{0};
    std::vector<std::string> Lookups;
};

class TFakeOutput : public TSoundOutput {
public:
    explicit TFakeOutput(TLog& log) : FLog(log) {}
    bool Load(const std::string& path) override {
        FLog.Calls.push_back("load " + path);
        FLog.Now += FLog.LoadTime;
        FPath = path;
        return path.find("/bad") == std::string::npos;
    }
    bool Play() override {
        FLog.Calls.push_back("play");
        return FPath.find("/mute") == std::string::npos;
    }
    void Cancel() override { FLog.Calls.push_back("cancel"); }

private:
    TLog& FLog;
    std::string FPath;
};

class ClickPlayerTest : public testing::Test {
protected:
    TLog Log;
    TClickPlayer Player{[this] {
                            ++Log.Outputs;
                            return std::make_unique<TFakeOutput>(Log);
                        },
                        [this](const std::string& name) {
                            Log.Lookups.push_back(name);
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

// The sample is found and loaded once, and again only for another name; a missing or
// unplayable file is silent, is tried once only (the sound library leaks a descriptor on
// every failed attempt), and does not stop later clicks.
TEST_F(ClickPlayerTest, SoundIsLoadedOnceAndMissingFilesAreSilent) {
    int t = 0;
    for (const char* name : {"missing.wav", "click.wav", "click.wav", "bad.wav", "bad.wav",
                             "mute.wav", "mute.wav", "other.wav"}) {
        Player.Play(name, T0 + milliseconds(t));
        Player.Flush();
        t += 50;
    }
    EXPECT_THAT(Log.Calls, ElementsAre("load /snd/click.wav", "play", "cancel", "play",
                                       "load /snd/bad.wav", "load /snd/mute.wav", "cancel", "play",
                                       "load /snd/other.wav", "cancel", "play"));
    EXPECT_EQ(Log.Outputs, 1);
    EXPECT_EQ(std::count(Log.Lookups.begin(), Log.Lookups.end(), "click.wav"), 1);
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

// An output that blocks in Load or Play, as libcanberra does against a stopped sound server,
// until it is released. What it touches is shared, so a player thread left behind may
// outlive the test.
struct TStuckState {
    std::promise<void> Release;
    std::shared_future<void> Released = Release.get_future().share();
    std::mutex Mutex;
    std::vector<std::string> Calls;
    bool StuckInLoad = false;
    void Log(const std::string& call) {
        std::lock_guard lock(Mutex);
        Calls.push_back(call);
    }
    std::vector<std::string> Logged() {
        std::lock_guard lock(Mutex);
        return Calls;
    }
};

class TStuckOutput : public TSoundOutput {
public:
    explicit TStuckOutput(std::shared_ptr<TStuckState> state) : FState(std::move(state)) {}
    bool Load(const std::string&) override {
        FState->Log("load");
        if (FState->StuckInLoad) FState->Released.wait();
        return true;
    }
    bool Play() override {
        FState->Log("play");
        FState->Released.wait();
        return true;
    }
    void Cancel() override { FState->Log("cancel"); }

private:
    std::shared_ptr<TStuckState> FState;
};

// The caller never waits for the sound server: clicks asked for while the output is stuck
// return at once. Clicks that waited longer than about a tick are dropped, not replayed in a
// burst when the server comes back, and no more than a few ever wait.
TEST(ClickPlayerStuckTest, ClicksHeldUpByAStuckOutputAreDroppedNotReplayed) {
    auto state = std::make_shared<TStuckState>();
    std::mutex clockMutex;
    TClickPlayer::TClock::time_point now{};
    auto clock = [&] {
        std::lock_guard lock(clockMutex);
        return now;
    };
    TClickPlayer player([state] { return std::make_unique<TStuckOutput>(state); },
                        [](const std::string& name) { return name; }, clock);
    player.Play("a.wav", clock());
    // The first click is in the output; 40 more, one per tick, come while it is stuck.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->Logged().size() == 2; }, 5000));
    for (int tick = 1; tick <= 40; ++tick) {
        {
            std::lock_guard lock(clockMutex);
            now += milliseconds(50);
        }
        player.Play("a.wav", clock());
    }
    {
        std::lock_guard lock(clockMutex);
        now += milliseconds(60);
    }
    state->Release.set_value();
    player.Flush();
    EXPECT_THAT(state->Logged(), ElementsAre("load", "play"));

    // Back in time, the next click plays as usual.
    player.Play("a.wav", clock());
    player.Flush();
    EXPECT_THAT(state->Logged(), ElementsAre("load", "play", "cancel", "play"));
}

// Ending the player (the program's exit) does not wait for an output that never comes back,
// whether it hangs in opening or in playing.
TEST(ClickPlayerStuckTest, EndingThePlayerDoesNotWaitForAStuckOutput) {
    for (const bool inLoad : {true, false}) {
        auto state = std::make_shared<TStuckState>();
        state->StuckInLoad = inLoad;
        auto player = std::make_unique<TClickPlayer>(
            [state] { return std::make_unique<TStuckOutput>(state); },
            [](const std::string& name) { return name; });
        player->Play("a.wav");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return state->Logged().size() == (inLoad ? 1u : 2u); }, 5000));
        auto ended = std::async(std::launch::async, [&player] { player.reset(); });
        EXPECT_EQ(ended.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << (inLoad ? "stuck in load" : "stuck in play");
        // The thread left behind comes back and ends on its own.
        state->Release.set_value();
        ended.wait();
    }
}

} // namespace
} // namespace gyrovant
