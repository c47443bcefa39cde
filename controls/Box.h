#pragma once
// An etched frame along any chosen subset of the four edges, and nothing else: a dark line
// with a light one beside it. With only the top edge on it is a horizontal separator.
// It paints no background, so its parent's drawing shows through.

#include <QWidget>

namespace gyrovant {

class TCanvas;

class TBox : public QWidget {
    Q_OBJECT
public:
    explicit TBox(QWidget* parent = nullptr);

    // Writing an edge repaints, even when the value is unchanged.
    bool LineTop() const { return FLineTop; }
    bool LineBottom() const { return FLineBottom; }
    bool LineLeft() const { return FLineLeft; }
    bool LineRight() const { return FLineRight; }
    void SetLineTop(bool value);
    void SetLineBottom(bool value);
    void SetLineLeft(bool value);
    void SetLineRight(bool value);

    // Draws the frame of a box of the given size onto a canvas.
    void Paint(TCanvas& canvas, int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FLineTop = true;
    bool FLineBottom = true;
    bool FLineLeft = true;
    bool FLineRight = true;
};

} // namespace gyrovant
