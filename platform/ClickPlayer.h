#pragma once
// Plays the click from a thread of its own, so the interface thread only queues a request and
// never waits on the sound server, a file or a connection. The sound is loaded once and played
// from the server's cache; it is loaded again only when the name resolves to another file.
//
// A file that cannot be loaded or played is tried once, and is silent for the rest of the
// run; so is the player where no thread can be had.
//
// A new click cuts off the clicks still sounding, except when the last one began less than
// MinSounding ago: a late tick followed by one on time would otherwise silence the first
// before any of it was heard. A click begins when it is asked for or, when the sound server
// is slow to take it (the first click opens the connection), when the server has it.
//
// A stalled sound server holds nothing but this thread: a click still waiting MaxDelay after
// it was asked for is dropped rather than played late, at most MaxQueued requests wait, and
// the player's end leaves a thread that does not finish within StopWait behind for the
// process's exit to end.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace gyrovant {

// Where the clicks go; used only on the player's thread.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    // Makes the file the sound that Play plays; false when it cannot be played.
    virtual bool Load(const std::string& path) = 0;
    // False when the sound cannot be played.
    virtual bool Play() = 0;
    // Cuts off every click still sounding.
    virtual void Cancel() = 0;
};

class TClickPlayer {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MinSounding{15};
    // About one tick of the game's timer: a later click no longer goes with the wheel.
    static constexpr std::chrono::milliseconds MaxDelay{50};
    static constexpr std::size_t MaxQueued = 4;
    static constexpr std::chrono::milliseconds StopWait{200};

    // makeOutput runs on the player's thread at the first click; resolve turns a name into a
    // file path, "" when there is none; clock tells the player's thread the time.
    TClickPlayer(std::function<std::unique_ptr<TSoundOutput>()> makeOutput,
                 std::function<std::string(const std::string&)> resolve,
                 std::function<TClock::time_point()> clock = TClock::now);
    // Drops the clicks still waiting and ends the thread, waiting for it at most StopWait.
    ~TClickPlayer();

    TClickPlayer(const TClickPlayer&) = delete;
    TClickPlayer& operator=(const TClickPlayer&) = delete;

    // Queues a click asked for at the given moment and returns at once.
    void Play(const std::string& fileName, TClock::time_point at = TClock::now());
    // Opens the output and loads the sound without playing it, so the first click is not
    // held up by the connection; returns at once.
    void Prepare(const std::string& fileName);
    // Waits until every queued click has been handed to the output or dropped.
    void Flush();

private:
    // Everything the thread uses; shared with it, so a thread left behind never touches a
    // player that is gone.
    struct TRequest;
    struct TState;
    void Enqueue(TRequest request);

    std::shared_ptr<TState> FState;
    std::thread FThread;
};

} // namespace gyrovant
