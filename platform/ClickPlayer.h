#pragma once
// Plays the click from a thread of its own, so the interface thread only queues a request and
// never waits on the sound server, a file or a connection. The sound is loaded once and played
// from the server's cache; it is loaded again only when the name resolves to another file.
//
// A new click cuts off the clicks still sounding, except when the last one began less than
// MinSounding ago: a late tick followed by one on time would otherwise silence the first
// before any of it was heard. A click begins when it is asked for or, when the sound server
// is slow to take it (the first click opens the connection), when the server has it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gyrovant {

// Where the clicks go; used only on the player's thread.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    // Makes the file the sound that Play plays; false when it cannot be played.
    virtual bool Load(const std::string& path) = 0;
    virtual void Play() = 0;
    // Cuts off every click still sounding.
    virtual void Cancel() = 0;
};

class TClickPlayer {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MinSounding{15};

    // makeOutput runs on the player's thread at the first click; resolve turns a name into a
    // file path, "" when there is none; clock tells the player's thread the time.
    TClickPlayer(std::function<std::unique_ptr<TSoundOutput>()> makeOutput,
                 std::function<std::string(const std::string&)> resolve,
                 std::function<TClock::time_point()> clock = TClock::now);
    ~TClickPlayer();

    TClickPlayer(const TClickPlayer&) = delete;
    TClickPlayer& operator=(const TClickPlayer&) = delete;

    // Queues a click asked for at the given moment and returns at once.
    void Play(const std::string& fileName, TClock::time_point at = TClock::now());
    // Opens the output and loads the sound without playing it, so the first click is not
    // held up by the connection; returns at once.
    void Prepare(const std::string& fileName);
    // Waits until every queued click has been handed to the output.
    void Flush();

private:
    struct TRequest {
        std::string FileName;
        TClock::time_point At;
        bool Sound = true;
    };
    void Queue(TRequest request);
    void Run();
    void Handle(const TRequest& request);

    std::function<std::unique_ptr<TSoundOutput>()> FMakeOutput;
    std::function<std::string(const std::string&)> FResolve;
    std::function<TClock::time_point()> FClock;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<TRequest> FQueue;
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread;

    // The player thread's own state.
    std::unique_ptr<TSoundOutput> FOutput;
    std::string FLoaded;
    bool FHasLast = false;
    TClock::time_point FLastStart;
};

} // namespace gyrovant
