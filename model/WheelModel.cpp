#include "model/WheelModel.h"

#include "lib/AnsiStringLib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace gyrovant {

namespace {

// Rounds to nearest, ties to even (the default rounding mode).
std::int64_t RoundEven(long double x) {
    return std::llrint(x);
}

} // namespace

TWheelModel::TWheelModel(RandomFn random) : Random(std::move(random)) {}

std::int32_t TWheelModel::SectorsInPlay() const {
    // Only the first Sectors entries of Used take part; a damaged settings file must not
    // take the loops past the array.
    return std::clamp<std::int32_t>(Settings.Sectors, 0, static_cast<std::int32_t>(Used.size()));
}

bool TWheelModel::IsUsed(std::int32_t index) const {
    return index >= 0 && index < SectorsInPlay() && Used[static_cast<std::size_t>(index)];
}

std::string TWheelModel::SectorLabel(std::int32_t index) const {
    if (Settings.Alpha) {
        // 0..25 give 'A'..'Z'; beyond that the codes run on from '0' (26 + 22 = 48).
        const std::uint32_t code = index >= 0 && index <= 25
                                       ? 65u + static_cast<std::uint32_t>(index)
                                       : static_cast<std::uint32_t>(index) + 22u;
        return std::string(1, static_cast<char>(static_cast<unsigned char>(code & 0xFFu)));
    }
    return IntToText(static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u));
}

TKeyAction TWheelModel::HandleKey(char& key) {
    key = UpCaseChar(key);
    if (key == KeyEscape) return TKeyAction::Close;
    if (Spinning) return TKeyAction::None;

    // Every key that gets here retires the last winner, whether or not it starts a spin.
    if (Winner >= 0 && static_cast<std::size_t>(Winner) < Used.size()) {
        Used[static_cast<std::size_t>(Winner)] = true;
    }

    const int code = static_cast<unsigned char>(key);
    std::int32_t index = -1;
    if (key == KeyEnter || key == KeySpace) {
        index = PickRandomSector();
    } else if (IsDigitChar(key) && code - 49 < Settings.Sectors) {
        index = code - 49; // "1" is sector 0; "0" gives -1 and starts nothing
    } else if (IsAlphaChar(key) && code - 65 < Settings.Sectors) {
        index = code - 65;
    }

    if (index < 0) return TKeyAction::None;
    StartSpin(index);
    key = 0;
    return TKeyAction::Spin;
}

std::int32_t TWheelModel::PickRandomSector() {
    const std::int32_t n = SectorsInPlay();
    bool anyFree = false;
    for (std::int32_t k = 0; k < n; ++k) {
        if (!Used[static_cast<std::size_t>(k)]) anyFree = true;
    }
    if (!anyFree) {
        for (std::int32_t k = 0; k < n; ++k) {
            Used[static_cast<std::size_t>(k)] = false;
        }
    }
    std::int32_t r = Random(Settings.Sectors);
    while (Settings.Eliminate && IsUsed(r)) {
        r = Random(Settings.Sectors);
    }
    return r;
}

long double TWheelModel::TargetAngle(std::int32_t index) {
    // Sectors is at least 3 in play; 1 only keeps a damaged value from dividing by zero.
    const std::int32_t n = std::max<std::int32_t>(Settings.Sectors, 1);
    const long double w = 360.0L / static_cast<long double>(n);
    const std::int32_t d = 360 / n;
    long double t = static_cast<long double>(Settings.Revs) * 360.0L -
                    w * static_cast<long double>(index) + PointerAngle - w / 2.0L;
    t += static_cast<long double>(Random(d - 2));
    t -= static_cast<long double>((d - 2) / 2);
    return t;
}

void TWheelModel::StartSpin(std::int32_t index) {
    Angle = 0;
    Winner = index;
    Target = TargetAngle(index);
    Spinning = true;
}

std::int64_t TWheelModel::SectorAtPointer(long double x) const {
    std::int64_t r = RoundEven(x);
    // Keeps r - PointerAngle defined for angles beyond the 64-bit range (never reached in play).
    r = std::max(r, std::numeric_limits<std::int64_t>::min() + PointerAngle);
    const std::int64_t m = (r - PointerAngle) % 360;
    return (m * static_cast<std::int64_t>(Settings.Sectors)) / 360;
}

long double TWheelModel::NextAngle() const {
    // Friction is 1..98 in play; a divisor below 1 (friction of 100 or more from a damaged
    // file) would divide by zero or drive the wheel away, so it ends the spin in one step.
    const long double divisor =
        std::max(100.0L - static_cast<long double>(Settings.Friction), 1.0L);
    return Angle + (Target - Angle) / divisor;
}

void TWheelModel::Tick(const std::function<void()>& playClick,
                       const std::function<void()>& repaint) {
    if (Angle == Target) return;

    const long double old = Angle;
    Angle = NextAngle();

    if (static_cast<std::uint32_t>(SectorAtPointer(Angle)) !=
        static_cast<std::uint32_t>(SectorAtPointer(old))) {
        if (playClick) playClick();
        PointerKick = true;
    }

    const std::int64_t tenths = RoundEven(Angle * 10.0L);
    if (tenths != static_cast<std::int64_t>(LastTenths)) {
        if (repaint) repaint();
        // A deflected pointer shows in exactly one picture.
        PointerKick = false;
    }

    if (std::fabs(Angle - Target) < 1.0L) Spinning = false;

    LastTenths = static_cast<std::int32_t>(static_cast<std::uint32_t>(tenths));
}

bool TWheelModel::TickChangesNothing() const {
    if (Angle == Target) return true;
    // The same step as Tick, without acting on it.
    const long double next = NextAngle();
    if (next != Angle) return false;
    if (RoundEven(next * 10.0L) != static_cast<std::int64_t>(LastTenths)) return false;
    return !(Spinning && std::fabs(next - Target) < 1.0L);
}

void TWheelModel::NewGame() {
    const std::int32_t n = SectorsInPlay();
    for (std::int32_t k = 0; k < n; ++k) {
        Used[static_cast<std::size_t>(k)] = false;
    }
    Winner = -1;
}

void TWheelModel::LoadGameSettings(const IntReader& read) {
    // A Boolean is the low byte of the stored integer: 256 reads as false.
    const auto flag = [](std::int32_t value) {
        return (static_cast<std::uint32_t>(value) & 0xFFu) != 0;
    };
    constexpr GameSettings defaults;
    Settings.Sectors = read("Sectors", defaults.Sectors);
    Settings.Alpha = flag(read("Alpha", defaults.Alpha ? 1 : 0));
    Settings.Eliminate = flag(read("Eliminate", defaults.Eliminate ? 1 : 0));
    Settings.Revs = read("Revs", defaults.Revs);
    Settings.Friction = read("Friction", defaults.Friction);
    Winner = -1;
}

void TWheelModel::SaveGameSettings(const IntWriter& write) const {
    write("Sectors", Settings.Sectors);
    write("Alpha", Settings.Alpha ? 1 : 0);
    write("Eliminate", Settings.Eliminate ? 1 : 0);
    write("Revs", Settings.Revs);
    write("Friction", Settings.Friction);
}

} // namespace gyrovant
