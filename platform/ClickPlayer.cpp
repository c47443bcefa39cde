#include "platform/ClickPlayer.h"

#include <algorithm>

namespace gyrovant {

TClickPlayer::TClickPlayer(std::function<std::unique_ptr<TSoundOutput>()> makeOutput,
                           std::function<std::string(const std::string&)> resolve,
                           std::function<TClock::time_point()> clock)
    : FMakeOutput(std::move(makeOutput)), FResolve(std::move(resolve)), FClock(std::move(clock)) {}

TClickPlayer::~TClickPlayer() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
}

void TClickPlayer::Play(const std::string& fileName, TClock::time_point at) {
    Queue({fileName, at, true});
}

void TClickPlayer::Prepare(const std::string& fileName) {
    Queue({fileName, {}, false});
}

void TClickPlayer::Queue(TRequest request) {
    {
        std::lock_guard lock(FMutex);
        // The thread and with it the sound server's connection start with the first request,
        // so start-up pays nothing for sound.
        if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
        FQueue.push_back(std::move(request));
    }
    FWake.notify_one();
}

void TClickPlayer::Flush() {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return FQueue.empty() && !FBusy; });
}

void TClickPlayer::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FQueue.empty()) break; // stopping, with nothing left to hand over
        const TRequest request = std::move(FQueue.front());
        FQueue.pop_front();
        FBusy = true;
        lock.unlock();
        Handle(request);
        lock.lock();
        FBusy = false;
        if (FQueue.empty()) FIdle.notify_all();
    }
    FOutput.reset();
}

void TClickPlayer::Handle(const TRequest& request) {
    const std::string path = FResolve ? FResolve(request.FileName) : request.FileName;
    if (path.empty()) return;
    if (!FOutput) {
        FOutput = FMakeOutput ? FMakeOutput() : nullptr;
        if (!FOutput) return;
    }
    if (path != FLoaded) {
        FLoaded = FOutput->Load(path) ? path : std::string();
        if (FLoaded.empty()) return;
    }
    if (!request.Sound) return;
    const TClock::time_point start = std::max(request.At, FClock());
    if (FHasLast && start - FLastStart >= MinSounding) FOutput->Cancel();
    FOutput->Play();
    FHasLast = true;
    FLastStart = start;
}

} // namespace gyrovant
