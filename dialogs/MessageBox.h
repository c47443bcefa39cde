#pragma once
// A modal, borderless, always-on-top message window: a drawn icon, a markup text in a
// sunken frame and a footer of buttons made from a comma-separated list of captions. The
// window is built for one call, sized to its text and buttons, and opens at the cursor.

#include "controls/PaintBox.h"
#include "platform/Form.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace gyrovant {

class TBox;
class TBtnTransparent;
class TCanvas;

constexpr std::uint8_t mkInformation = 0;
constexpr std::uint8_t mkExclamation = 1;
constexpr std::uint8_t mkQuestion = 2;

// Shows Text (markup) with an icon of the given kind and one button per comma-separated
// caption in Buttons (taken as they stand, spaces included). Returns the number of the
// button clicked (0 for the first), 0 for Enter or Space, d - 1 for a digit key d from 1
// to 9, and -1 for Escape or any other way of closing.
std::int32_t ShowMarkupMessage(std::uint8_t Kind, const std::string& Text,
                               const std::string& Buttons);
// The text with the information icon and an "OK" button.
void ShowInfoMessage(const std::string& Text);

class TMessageBoxForm : public TForm {
    Q_OBJECT
public:
    TMessageBoxForm(std::uint8_t Kind, const std::string& Text);

    // The glyphs the buttons take by keyword: tick, cross, floppy disk, question mark,
    // copy and move. Each is 16 x 16 on a key colour that its bottom-left pixel shows.
    static constexpr int GlyphCount = 6;
    static const std::array<QImage, GlyphCount>& ImageList();
    // The glyph of a caption: the first keyword found in it, or -1.
    static int GlyphIndex(const std::string& caption);

    // The point (7c + 1, 7r + 1) of the icon's grid.
    static TPoint GridPoint(std::uint8_t c, std::uint8_t r);

    // The number of the button chosen, or -1 while none is.
    std::int32_t Result() const { return FResult; }

    // Draws the text and its sunken frame; W and H receive the extent for the layout (the
    // frame's right edge is at W - 1, its bottom edge at H - 1).
    void PaintText(TCanvas& canvas, std::uint16_t& W, std::uint16_t& H, const std::string& Text);
    // Sizes the form to the text and adds one button per caption.
    void Build(const std::string& Buttons);

    void ButtonClick(TBtnTransparent* Sender);
    void pbImagePaint(TPaintBox* Sender, TCanvas& canvas);

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormKeyPress(char& key) override;
    void FormPaint(TCanvas& canvas) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::uint8_t FKind = mkInformation;
    std::string FText;
    std::int32_t FResult = -1;

    TPaintBox* pbImage;
    TBox* Box;

    // Presses above the footer drag the window; this tracks a drag that the window system
    // could not take over.
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FDragOrigin;
};

} // namespace gyrovant
