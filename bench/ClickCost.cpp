// How long the interface thread is held per click: plays the click the way the game's tick
// does, 50 ms apart and then in bursts 5 ms apart, timing each call. Prints the median and
// the worst call in milliseconds. Run by click-cost.sh against a private sound server.
#include "platform/Services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 100;
    std::vector<double> ms;
    for (int i = 0; i < clicks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        gyrovant::PlaySoundAsync("clickfast.wav");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 10 < 8 ? 50 : 5));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("click: interface thread held %.3f ms median, %.3f ms worst (%d clicks)\n",
                ms[ms.size() / 2], ms.back(), clicks);
    return 0;
}
