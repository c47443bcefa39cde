// Finds where clicks begin in a recording of raw 16-bit mono samples at 44100 Hz, and makes
// the calibration recordings the detector is checked against.
//
//   click_onsets count <raw>                  prints one onset time in milliseconds a line
//   click_onsets synth <wav> <raw> <gap ms>…  writes groups of five clicks, each group's clicks
//                                             the given gap apart, groups 300 ms apart
//
// A click starts with its loudest samples and decays, so an onset is a window whose peak is
// loud and well above the peak of the stretch just before it. Clicks closer together than the
// click is long overlap and add up, as two sounds playing at once do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Window = Rate / 2000;   // 0.5 ms: the attack fits in one window
constexpr int Before = Rate / 500;    // 2 ms looked back at
constexpr int Dead = Rate * 3 / 1000; // 3 ms: no two onsets closer than this
constexpr int Threshold = 3000;       // a click peaks near 25000; silence is 0
constexpr int Rise = 3;               // an onset is this many times louder than before

std::vector<std::int16_t> ReadRaw(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

// The samples of a 16-bit mono wave file: the "data" chunk, wherever it is.
std::vector<std::int16_t> ReadWav(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
        return v;
    };
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
            std::vector<std::int16_t> samples;
            for (std::size_t i = at + 8; i + 1 < end; i += 2) {
                samples.push_back(
                    static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

int Peak(const std::vector<std::int16_t>& s, long from, long to) {
    int peak = 0;
    for (long i = std::max(from, 0L); i < std::min<long>(to, static_cast<long>(s.size())); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[static_cast<std::size_t>(i)])));
    }
    return peak;
}

int Count(const char* rawPath) {
    const std::vector<std::int16_t> s = ReadRaw(rawPath);
    for (long i = 0; i < static_cast<long>(s.size());) {
        const int now = Peak(s, i, i + Window);
        if (now >= Threshold && now > Rise * Peak(s, i - Before, i)) {
            std::printf("%.1f\n", i * 1000.0 / Rate);
            i += Dead;
        } else {
            ++i;
        }
    }
    return 0;
}

int Synth(const char* wavPath, const char* rawPath, int gapCount, char** gaps) {
    const std::vector<std::int16_t> click = ReadWav(wavPath);
    if (click.empty()) return 1;
    std::vector<int> mix(Rate / 5);
    for (int g = 0; g < gapCount; ++g) {
        const long gap = std::atol(gaps[g]) * Rate / 1000;
        const long start = static_cast<long>(mix.size());
        mix.resize(static_cast<std::size_t>(start + 4 * gap + click.size() + Rate * 3 / 10));
        for (int k = 0; k < 5; ++k) {
            for (std::size_t i = 0; i < click.size(); ++i) {
                mix[static_cast<std::size_t>(start + k * gap) + i] += click[i];
            }
        }
    }
    std::ofstream out(rawPath, std::ios::binary);
    for (int v : mix) {
        const int c = std::clamp(v, -32768, 32767);
        out.put(static_cast<char>(c & 0xFF));
        out.put(static_cast<char>((c >> 8) & 0xFF));
    }
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "count" && argc == 3) return Count(argv[2]);
    if (mode == "synth" && argc >= 5) return Synth(argv[2], argv[3], argc - 4, argv + 4);
    std::fprintf(stderr, "usage: click_onsets count <raw> | synth <wav> <raw> <gap ms>...\n");
    return 2;
}
