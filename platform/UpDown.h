#pragma once
// An up-down arrow control: two arrow buttons stacked vertically, the upper one proposing
// Position + 1, the lower one Position - 1. The owner may refuse a proposed position in
// OnChanging. Holding a button repeats the step at the style's spin-box rates. It never takes
// the keyboard focus, so the control beside it keeps it.

#include <QWidget>

#include <functional>

class QTimer;

namespace gyrovant {

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // The position is kept inside Min..Max whenever the range allows it.
    void SetMin(int value);
    void SetMax(int value);
    void SetRange(int min, int max);
    void SetPosition(int value);

    // Called with the position a button press (or one of its repeats) proposes; returning
    // false refuses it and the position stays. Not called when the position is at the limit
    // the button points to.
    std::function<bool(int proposedPosition)> OnChanging;

    // The width is the style's scroll bar width, as for a vertical scroll bar.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class TArrow { None, Up, Down };

    TArrow ArrowAt(const QPoint& pos) const;
    QRect ArrowRect(TArrow arrow) const;
    void Step(TArrow arrow);
    void RepeatStep();
    void StopRepeat();
    int ClampToRange(int value) const;

    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    TArrow FPressed = TArrow::None;
    bool FFirstRepeat = false;
    QTimer* FRepeatTimer = nullptr;
};

} // namespace gyrovant
