#include "platform/ClickPlayer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

namespace gyrovant {

struct TClickPlayer::TRequest {
    std::string FileName;
    TClock::time_point At;
    bool Sound = true;
};

struct TClickPlayer::TState {

    TState(std::function<std::unique_ptr<TSoundOutput>()> makeOutput,
           std::function<std::string(const std::string&)> resolve,
           std::function<TClock::time_point()> clock)
        : MakeOutput(std::move(makeOutput)), Resolve(std::move(resolve)), Clock(std::move(clock)) {}

    void Run();
    void Handle(const TRequest& request);

    const std::function<std::unique_ptr<TSoundOutput>()> MakeOutput;
    const std::function<std::string(const std::string&)> Resolve;
    const std::function<TClock::time_point()> Clock;
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<TRequest> Queue;
    bool Busy = false;
    bool Stop = false;
    bool Finished = false;
    bool NoThread = false;

    // The player thread's own state.
    std::unique_ptr<TSoundOutput> Output;
    std::string Loaded;
    std::string Unplayable;       // the file that failed, never tried again
    std::string FoundName, Found; // the last name found, and its file
    bool HasLast = false;
    TClock::time_point LastStart;
};

TClickPlayer::TClickPlayer(std::function<std::unique_ptr<TSoundOutput>()> makeOutput,
                           std::function<std::string(const std::string&)> resolve,
                           std::function<TClock::time_point()> clock)
    : FState(
          std::make_shared<TState>(std::move(makeOutput), std::move(resolve), std::move(clock))) {}

TClickPlayer::~TClickPlayer() {
    std::unique_lock lock(FState->Mutex);
    FState->Stop = true;
    FState->Queue.clear();
    FState->Wake.notify_all();
    if (!FThread.joinable()) return;
    // A thread stuck in the sound server must not hold the program's exit.
    const bool finished =
        FState->Idle.wait_for(lock, StopWait, [this] { return FState->Finished; });
    lock.unlock();
    if (finished)
        FThread.join();
    else
        FThread.detach();
}

void TClickPlayer::Play(const std::string& fileName, TClock::time_point at) {
    Enqueue({fileName, at, true});
}

void TClickPlayer::Prepare(const std::string& fileName) {
    Enqueue({fileName, {}, false});
}

void TClickPlayer::Enqueue(TRequest request) {
    std::lock_guard lock(FState->Mutex);
    if (FState->NoThread) return;
    // While the thread is stuck the oldest click gives way; it would be dropped as late anyway.
    if (FState->Queue.size() >= MaxQueued) FState->Queue.pop_front();
    FState->Queue.push_back(std::move(request));
    // The thread and with it the sound server's connection start with the first request, so
    // start-up pays nothing for sound. Where no thread can be had, the game is silent.
    if (!FThread.joinable()) {
        try {
            FThread = std::thread([state = FState] { state->Run(); });
        } catch (const std::system_error&) {
            FState->NoThread = true;
            FState->Queue.clear();
            return;
        }
    }
    FState->Wake.notify_one();
}

void TClickPlayer::Flush() {
    std::unique_lock lock(FState->Mutex);
    FState->Idle.wait(lock, [this] { return FState->Queue.empty() && !FState->Busy; });
}

void TClickPlayer::TState::Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Stop || !Queue.empty(); });
        if (Stop) break;
        const TRequest request = std::move(Queue.front());
        Queue.pop_front();
        // Played late, a click would no longer go with the wheel, and clicks held up by a
        // stalled server would come out in a burst.
        const bool late = request.Sound && Clock() - request.At > MaxDelay;
        if (!late) {
            Busy = true;
            lock.unlock();
            Handle(request);
            lock.lock();
            Busy = false;
        }
        if (Queue.empty()) Idle.notify_all();
    }
    lock.unlock();
    Output.reset();
    lock.lock();
    Finished = true;
    Idle.notify_all();
}

void TClickPlayer::TState::Handle(const TRequest& request) {
    // A name found once keeps its file: looking through the folders again on every click
    // would cost the spin more than the click itself.
    if (request.FileName != FoundName || Found.empty()) {
        FoundName = request.FileName;
        Found = Resolve ? Resolve(request.FileName) : request.FileName;
    }
    const std::string& path = Found;
    if (path.empty() || path == Unplayable) return;
    if (!Output) {
        Output = MakeOutput ? MakeOutput() : nullptr;
        if (!Output) return;
    }
    if (path != Loaded) {
        Loaded = Output->Load(path) ? path : std::string();
        if (Loaded.empty()) {
            Unplayable = path;
            return;
        }
    }
    if (!request.Sound) return;
    const TClock::time_point start = std::max(request.At, Clock());
    if (HasLast && start - LastStart >= MinSounding) Output->Cancel();
    if (!Output->Play()) {
        Unplayable = path;
        Loaded.clear();
        return;
    }
    HasLast = true;
    LastStart = start;
}

} // namespace gyrovant
