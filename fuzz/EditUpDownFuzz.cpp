// The spin edit's reading of typed text, with arbitrary settings and text: the value always
// ends within Min..Max (at Max when the bounds cross), and the control's own text, typed
// again, reads back as the same value wherever the shown number is the value itself.

#include "controls/EditUpDown.h"
#include "fuzz/FuzzInput.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace gyrovant;

namespace {

TEditUpDown* Control = nullptr;

void Type(const QString& text) {
    // Clearing first makes even the same text count as typed.
    Control->Edit()->setText(QString());
    Control->Edit()->setText(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string dir = "/tmp/gyrovant-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // Both live until the process ends.
    new QApplication(*argc, *argv);
    Control = new TEditUpDown;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    const std::int32_t min = in.SmallOrAny();
    const std::int32_t max = in.SmallOrAny();
    const std::int32_t scale = in.SmallOrAny();
    const std::int32_t decimals = in.SmallOrAny();
    const bool hex = in.Bool();
    const std::int32_t value = in.SmallOrAny();
    const bool calculate = in.Bool();
    const std::uint32_t offset = static_cast<std::uint32_t>(in.SmallOrAny());
    const std::string typed = in.Rest();

    Control->OnChange = nullptr;
    Control->OnCalculate = nullptr;
    if (calculate) {
        Control->OnCalculate = [offset](std::int32_t position) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(position) + offset);
        };
    }
    Control->SetMin(min);
    Control->SetMax(max);
    Control->SetScale(scale);
    Control->SetDecimals(decimals);
    Control->SetHex(hex);
    Control->SetValue(value);

    const auto inRange = [&](std::int32_t v) {
        return min <= max ? min <= v && v <= max : v == max;
    };
    FUZZ_CHECK(inRange(Control->Value()));

    Type(QString::fromLatin1(typed.data(), static_cast<qsizetype>(typed.size())));
    const std::int32_t read = Control->Value();
    FUZZ_CHECK(inRange(read));

    // The shown number is the value times Scale; it reads back as the value when that product
    // does not wrap, no transform applies, the places are ones the formatter writes (0 to 9),
    // and hexadecimal digits, which read back unsigned, stand for a non-negative number.
    const std::int64_t shown = std::int64_t{read} * scale;
    const bool shownIsValue = scale != 0 && !calculate && decimals >= 0 && decimals <= 9 &&
                              shown >= std::numeric_limits<std::int32_t>::min() &&
                              shown <= std::numeric_limits<std::int32_t>::max() &&
                              (!hex || shown >= 0 || scale == 1);
    const QString own = Control->Edit()->text();
    Type(own);
    const std::int32_t again = Control->Value();
    FUZZ_CHECK(inRange(again));
    if (shownIsValue) {
        FUZZ_CHECK(again == read);
        FUZZ_CHECK(Control->Edit()->text() == own);
    }
    return 0;
}
