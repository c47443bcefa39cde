#pragma once
// Shared pieces of the fuzz targets: a reader that turns the fuzzer's bytes into arguments,
// and a check that aborts (which libFuzzer and the replay both report as a failure).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace gyrovant {

// Takes fixed-size values from the front; once the bytes run out every value is 0 or empty.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::uint8_t Byte() {
        if (FPos >= FSize) return 0;
        return FData[FPos++];
    }

    bool Bool() { return (Byte() & 1) != 0; }

    std::int32_t Int32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return static_cast<std::int32_t>(value);
    }

    // A small value most of the time and, on a high first byte, the whole 32-bit range,
    // so that both ordinary and extreme arguments are tried.
    std::int32_t SmallOrAny() {
        const std::uint8_t b = Byte();
        if (b >= 0xF0) return Int32();
        return static_cast<std::int32_t>(b) - 0x40;
    }

    // Text whose length is given by the byte before it (cut short at the end of the input).
    std::string Text() {
        std::size_t length = Byte();
        length = std::min(length, FSize - FPos);
        std::string text(reinterpret_cast<const char*>(FData) + FPos, length);
        FPos += length;
        return text;
    }

    // All bytes not taken yet.
    std::string Rest() {
        std::string text(reinterpret_cast<const char*>(FData) + FPos, FSize - FPos);
        FPos = FSize;
        return text;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

} // namespace gyrovant
