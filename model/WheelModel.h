#pragma once
// The wheel's state and rules: no Qt and no clock. Randomness comes from an injected
// uniform source Random(m) giving 0..m-1.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace gyrovant {

// The range a setting is brought into when the player edits it.
struct TSettingRange {
    std::int32_t Min;
    std::int32_t Max;
};
inline constexpr TSettingRange SectorsRange{3, 26};
inline constexpr TSettingRange RevsRange{1, 10};
inline constexpr TSettingRange FrictionRange{1, 98};

// The pointer's screen angle, in degrees clockwise from 12 o'clock: a spin comes to rest
// with the chosen sector under it.
inline constexpr int PointerAngle = 45;

// The defaults, for a new player and for a key missing from the settings file.
struct GameSettings {
    std::int32_t Sectors = 12;
    bool Alpha = false;
    bool Eliminate = false;
    std::int32_t Revs = 6;
    std::int32_t Friction = 80;
};

// What the window must do after a typed character.
enum class TKeyAction { None, Close, Spin };

class TWheelModel {
public:
    using RandomFn = std::function<std::int32_t(std::int32_t m)>;
    using IntReader = std::function<std::int32_t(const std::string& key, std::int32_t def)>;
    using IntWriter = std::function<void(const std::string& key, std::int32_t value)>;

    explicit TWheelModel(RandomFn random);

    GameSettings Settings;

    long double Angle = 0;
    long double Target = 0;
    std::int32_t Winner = -1;
    bool Spinning = false;
    bool PointerKick = false;
    std::array<bool, 256> Used{};
    std::int32_t LastTenths = 0;

    std::string SectorLabel(std::int32_t index) const;
    // May consume the key (set it to 0).
    TKeyAction HandleKey(char& key);
    std::int32_t PickRandomSector();
    long double TargetAngle(std::int32_t index);
    void StartSpin(std::int32_t index);
    std::int64_t SectorAtPointer(long double x) const;
    void Tick(const std::function<void()>& playClick, const std::function<void()>& repaint);
    // True when a Tick now would change nothing at all: no click, no repaint, no state. Once
    // it holds, it holds until a key, a new game or a change of settings.
    bool TickChangesNothing() const;
    void NewGame();
    void LoadGameSettings(const IntReader& read);
    void SaveGameSettings(const IntWriter& write) const;

private:
    std::int32_t SectorsInPlay() const;
    // Where one tick of friction takes the angle.
    long double NextAngle() const;
    bool IsUsed(std::int32_t index) const;

    RandomFn Random;
};

} // namespace gyrovant
