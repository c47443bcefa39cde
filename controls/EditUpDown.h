#pragma once
// A numeric input: a single-line edit box with up-down arrows at its right edge. It holds one
// 32-bit value, always brought back into Min..Max, shown as fixed-point decimal (value times
// Scale with Decimals places), through OnCalculate, or as zero-padded hexadecimal. Typed text
// stays pending until the edit box loses the focus, an arrow or the wheel is used, or Value
// is read.

#include "controls/Container.h"

#include <cstdint>
#include <functional>

class QLineEdit;

namespace gyrovant {

class TUpDown;

class TEditUpDown : public TContainer {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TEditUpDown* sender)>;
    using TCalculateFn = std::function<std::int32_t(std::int32_t Position)>;

    // The most characters the edit box takes, leading zeros and blanks included.
    static constexpr int MaxTextLength = 255;

    explicit TEditUpDown(QWidget* parent = nullptr);

    // Every write stores the value and rewrites the text at once; none raises OnChange.
    std::int32_t Min() const { return FMin; }
    void SetMin(std::int32_t value);
    std::int32_t Max() const { return FMax; }
    void SetMax(std::int32_t value);
    std::int32_t Scale() const { return FScale; }
    void SetScale(std::int32_t value);
    std::int32_t Decimals() const { return FDecimals; }
    void SetDecimals(std::int32_t value);
    bool Hex() const { return FHex; }
    void SetHex(bool value);
    // Reading converts pending typed text first (raising OnChange when there was some).
    std::int32_t Value();
    void SetValue(std::int32_t value);

    // Raised after a change made through the control's own input paths.
    TNotifyEvent OnChange;
    // Turns the shown number (value times Scale) into the number the edit box shows.
    TCalculateFn OnCalculate;

    // Places the control and lays out its children.
    void SetBounds(int left, int top, int width, int height);

    // Reads pending typed text back into the value; nothing happens when none is pending.
    void CommitText();

    QLineEdit* Edit() const { return FEdit; }
    TUpDown* Spin() const { return FSpin; }

    QSize sizeHint() const override;

    // One step up or down, as the arrow keys make it: pending text is read first, the result
    // is clamped and OnChange is raised.
    void Step(int delta);
    // A value set on the player's behalf (by assistive technology): clamped, OnChange raised.
    void ChangeValue(std::int32_t value);
    // The value as shown, without reading pending text.
    std::int32_t ShownValue() const { return FValue; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateText();
    void ValueChanged();
    void EditKeyDown(int& key);
    void EditChange();
    void EditEnter();
    void EditClick();
    bool SpinChanging(int proposedPosition);
    void WheelUp();
    void WheelDown();
    void HandleWheel(QWheelEvent* event);
    void LayoutChildren();
    std::int32_t HexDivScale(std::uint32_t n) const;
    std::int64_t DivScale64(std::int64_t n) const;
    std::int32_t DecimalToValue(double f) const;

    bool FTextModified = false;
    bool FUpdating = false;
    bool FSelectOnClick = false;
    QLineEdit* FEdit = nullptr;
    TUpDown* FSpin = nullptr;
    std::int32_t FScale = 1;
    std::int32_t FDecimals = 0;
    std::int32_t FMin = 0;
    std::int32_t FMax = 100;
    std::int32_t FValue = 0;
    bool FHex = false;
    int FWheelDelta = 0;
    // The value assistive technology was last told of.
    std::int32_t FToldValue = 0;
};

} // namespace gyrovant
