#pragma once
// A push button that paints no background: only its glyph, its caption and a bevelled
// frame, so the parent's drawing shows through. Buttons of one parent that share a
// positive GroupIndex latch like radio buttons; a negative one only releases the others.
// Tab reaches it, a dotted mark shows the focus, and Space or Enter presses it.

#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

namespace gyrovant {

enum TButtonLayout : unsigned char { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBtnTransparent : public QWidget {
    Q_OBJECT
public:
    explicit TBtnTransparent(QWidget* parent = nullptr);

    // Writing any of these repaints, even when the value is unchanged.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    // The button keeps its own copy of the picture.
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& glyph);
    bool Down() const { return FDown; }
    void SetDown(bool down);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout layout);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int groupIndex);
    // The number of frame rings, from the edge inwards.
    int Bevel() const { return FBevel; }
    void SetBevel(int bevel);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);

    int Tag = 0;
    // Raised when the left button is pressed and released over the button, before the
    // release is handled, so Down still shows the press.
    std::function<void(TBtnTransparent* sender)> OnClick;

    // The press logic, run by the left mouse button.
    void HandleMouseDown(Qt::MouseButton button);
    void HandleMouseUp(Qt::MouseButton button);
    // A press and release in one, as the keyboard and assistive technology make it.
    void Click();

    // Draws the button at the given size onto a canvas.
    void Paint(TCanvas& canvas, int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string FCaption;
    QImage FGlyph;
    bool FDown = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FGroupIndex = 0;
    int FBevel = 2;
    bool FStayDown = false;
    TFont FFont;
    // The left button went down on this control and has not come up yet.
    bool FPressed = false;
};

} // namespace gyrovant
