#include "dialogs/MessageBox.h"

#include "controls/Box.h"
#include "controls/BtnTransparent.h"
#include "lib/AnsiStringLib.h"
#include "lib/NiceLabel.h"
#include "lib/WindowsLib.h"
#include "platform/QtCanvas.h"
#include "platform/Services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace gyrovant {

namespace {

// The designed client area; the measuring pass relies on its width.
constexpr int DesignWidth = 116;
constexpr int DesignHeight = 103;
constexpr int FooterHeight = 32;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

// The glyphs' see-through colour; nothing in the pictures uses it.
const QColor GlyphKey(255, 0, 255);

TFont FormFont() {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Size = 8;
    font.Color = clWindowText;
    return font;
}

// The measuring pass and every repaint must draw with the same font and smoothing, or the
// window would be sized to a text that is then drawn wider.
void PrepareCanvas(TCanvas& canvas) {
    canvas.Antialiased = true;
    canvas.Font = FormFont();
    canvas.Brush.Color = clBtnFace;
}

QImage NewGlyph() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(GlyphKey);
    return image;
}

// A page with a folded top-right corner and three lines of text.
void DrawDocument(QPainter& painter, int x, int y, const QColor& outline, const QColor& paper,
                  const QColor& text) {
    constexpr int w = 8;
    constexpr int h = 10;
    const QPolygon page({QPoint(x, y), QPoint(x + w - 3, y), QPoint(x + w, y + 3),
                         QPoint(x + w, y + h), QPoint(x, y + h)});
    painter.setPen(outline);
    painter.setBrush(paper);
    painter.drawPolygon(page);
    painter.drawLine(x + w - 3, y, x + w - 3, y + 3);
    painter.drawLine(x + w - 3, y + 3, x + w, y + 3);
    painter.setPen(text);
    for (int row = y + 5; row <= y + h - 2; row += 2) {
        painter.drawLine(x + 2, row, x + w - 2, row);
    }
}

// Our own pixel art, drawn aliased so that no edge blends into the key colour.
std::array<QImage, TMessageBoxForm::GlyphCount> MakeImageList() {
    std::array<QImage, TMessageBoxForm::GlyphCount> list;
    for (QImage& image : list) {
        image = NewGlyph();
    }
    const QColor black(0, 0, 0);
    {
        QPainter painter(&list[0]); // tick
        painter.setPen(black);
        painter.setBrush(QColor(0, 176, 0));
        painter.drawPolygon(QPolygon({QPoint(1, 8), QPoint(3, 6), QPoint(6, 9), QPoint(12, 2),
                                      QPoint(14, 4), QPoint(6, 12)}));
    }
    {
        QPainter painter(&list[1]); // cross
        QPen pen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(3, 3, 12, 12);
        painter.drawLine(12, 3, 3, 12);
    }
    {
        QPainter painter(&list[2]); // floppy disk
        painter.setPen(black);
        painter.setBrush(QColor(128, 128, 0));
        painter.drawPolygon(
            QPolygon({QPoint(1, 1), QPoint(13, 1), QPoint(14, 2), QPoint(14, 14), QPoint(1, 14)}));
        const QColor silver(192, 192, 192);
        painter.fillRect(QRect(4, 2, 7, 4), silver);
        painter.fillRect(QRect(8, 3, 2, 2), black);
        painter.setBrush(silver);
        painter.drawRect(QRect(3, 8, 9, 6));
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(5, 10, 10, 10);
        painter.drawLine(5, 12, 10, 12);
    }
    {
        QPainter painter(&list[3]); // question mark
        QFont font("DejaVu Sans");
        font.setPixelSize(15);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 224));
        // Twice, a pixel apart, for a stroke that reads at this size.
        painter.drawText(QRect(0, 0, 15, 16), Qt::AlignCenter, QStringLiteral("?"));
        painter.drawText(QRect(1, 0, 15, 16), Qt::AlignCenter, QStringLiteral("?"));
    }
    {
        QPainter painter(&list[4]); // copy: two solid documents
        DrawDocument(painter, 1, 1, black, Qt::white, QColor(96, 96, 96));
        DrawDocument(painter, 6, 4, black, Qt::white, QColor(96, 96, 96));
    }
    {
        QPainter painter(&list[5]); // move: the faded original behind its new copy
        DrawDocument(painter, 1, 1, QColor(160, 160, 160), QColor(232, 232, 232),
                     QColor(200, 200, 200));
        DrawDocument(painter, 6, 4, black, Qt::white, QColor(96, 96, 96));
    }
    return list;
}

struct TKeyword {
    const char* Text;
    int Glyph;
};

// Searched in this order anywhere in a caption, so "Cannot" takes the cross and "Book" the
// tick.
constexpr TKeyword Keywords[] = {
    {"YES", 0},     {"OK", 0},     {"CONTINUE", 0}, {"NO", 1},   {"CANCEL", 1}, {"ABORT", 1},
    {"DISCARD", 1}, {"DELETE", 1}, {"SAVE", 2},     {"COPY", 4}, {"MOVE", 5},
};

} // namespace

TMessageBoxForm::TMessageBoxForm(std::uint8_t Kind, const std::string& Text)
    : FKind(Kind), FText(Text) {
    IsDialog = true;
    SetBorderStyle(TBorderStyle::bsNone);
    SetBorderIcons(false);
    SetStayOnTop(true);
    setWindowTitle(QStringLiteral("Message"));
    // The window system gives a borderless window no frame; the form draws a thin one
    // outside the client area.
    SetDialogFrame(true);
    SetClientSize(DesignWidth, DesignHeight);

    pbImage = new TPaintBox(ClientArea());
    pbImage->setObjectName("pbImage");
    pbImage->setGeometry(4, 4, 53, 53);
    pbImage->OnPaint = [this](TPaintBox* sender, TCanvas& canvas) { pbImagePaint(sender, canvas); };

    Box = new TBox(ClientArea());
    Box->setObjectName("Box");
    Box->setGeometry(0, 72, DesignWidth, 31);
    Box->SetLineBottom(false);
    Box->SetLineLeft(false);
    Box->SetLineRight(false);
    FormCreate();
}

const std::array<QImage, TMessageBoxForm::GlyphCount>& TMessageBoxForm::ImageList() {
    static const std::array<QImage, GlyphCount> list = MakeImageList();
    return list;
}

int TMessageBoxForm::GlyphIndex(const std::string& caption) {
    for (const TKeyword& keyword : Keywords) {
        if (PosMaskFrom(1, keyword.Text, caption) > 0) return keyword.Glyph;
    }
    return -1;
}

TPoint TMessageBoxForm::GridPoint(std::uint8_t c, std::uint8_t r) {
    return {7 * c + 1, 7 * r + 1};
}

void TMessageBoxForm::PaintText(TCanvas& canvas, std::uint16_t& W, std::uint16_t& H,
                                const std::string& Text) {
    DrawMarkupText(canvas, 60, 8, 4, Text, W, H);
    H = static_cast<std::uint16_t>(std::max<int>(H, pbImage->y() + pbImage->height()));
    W = static_cast<std::uint16_t>(std::max<int>(W, ClientWidth() - 6));
    DrawFrame(canvas, 60, 8, W - 1, H - 1, 1);
}

void TMessageBoxForm::Build(const std::string& Buttons) {
    // The text is drawn, not held by a control: screen readers get it from the window.
    setAccessibleDescription(QString::fromLatin1(MarkupPlainText(FText)));
    // Measure on a surface nobody sees, while the client area has its designed size.
    std::uint16_t w = 0;
    std::uint16_t h = 0;
    {
        QImage scratch(ClientWidth(), ClientHeight(), QImage::Format_RGB32);
        TQtCanvas canvas(scratch);
        PrepareCanvas(canvas);
        PaintText(canvas, w, h, FText);
    }
    const int footerTop = h + 8;
    Box->setGeometry(0, footerTop, Box->width(), FooterHeight);
    SetClientSize(w + 8, footerTop + FooterHeight);

    const int length = static_cast<int>(Buttons.size());
    int number = 0;
    int x = 4;
    int p = 1;
    while (p <= length) {
        int c = PosCharFrom(p, ',', Buttons);
        if (c == 0) c = length + 1;
        const std::string caption = Buttons.substr(p - 1, c - p);
        auto* button = new TBtnTransparent(ClientArea());
        button->setGeometry(x, footerTop + 4, ButtonWidth, ButtonHeight);
        button->SetCaption(caption);
        const int glyph = GlyphIndex(caption);
        if (glyph >= 0) button->SetGlyph(ImageList()[glyph]);
        button->Tag = number;
        button->OnClick = [this](TBtnTransparent* sender) { ButtonClick(sender); };
        p = c + 1;
        ++number;
        x += button->width() + 4;
    }
    if (ClientWidth() < x) SetClientSize(x, ClientHeight());
    Box->resize(ClientWidth(), Box->height());
}

void TMessageBoxForm::ButtonClick(TBtnTransparent* Sender) {
    FResult = Sender->Tag;
    Close();
}

void TMessageBoxForm::pbImagePaint(TPaintBox* Sender, TCanvas& canvas) {
    canvas.Antialiased = true;
    canvas.Pen.Width = 2;
    switch (FKind) {
    case mkInformation:
        canvas.Pen.Color = clWhite;
        canvas.Brush.Color = clBlue;
        canvas.Rectangle(1, 1, 2 * Sender->width() / 3, Sender->height() - 1);
        canvas.Font = {
            .Name = "Times New Roman", .Size = 40, .Bold = true, .Italic = true, .Color = clWhite};
        canvas.TextOut(10, -5, "i");
        break;
    case mkExclamation:
        canvas.Pen.Color = clWhite;
        canvas.Brush.Color = clRed;
        canvas.Polygon({GridPoint(3, 0), GridPoint(6, 6), GridPoint(0, 6)});
        canvas.Font = {.Name = "Times New Roman", .Size = 31, .Bold = true, .Color = clWhite};
        canvas.TextOut(16, 2, "!");
        break;
    case mkQuestion:
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clYellow;
        canvas.Polygon({GridPoint(3, 0), GridPoint(4, 0), GridPoint(7, 3), GridPoint(7, 4),
                        GridPoint(4, 7), GridPoint(3, 7), GridPoint(0, 4), GridPoint(0, 3)});
        canvas.Font = {.Name = "Arial", .Size = 34, .Bold = true, .Color = clRed};
        canvas.TextOut(13, 1, "?");
        break;
    default:
        break;
    }
}

void TMessageBoxForm::FormShow() {
    PlaceFormAtCursor(*this);
    FResult = -1;
    // The box itself has the focus when it opens, so every key keeps its meaning; Tab
    // reaches the buttons.
    setFocus(Qt::OtherFocusReason);
}

void TMessageBoxForm::FormActivate() {
    // Stay-on-top is a window flag; bring the box above its own application's windows too.
    raise();
}

void TMessageBoxForm::FormKeyPress(char& key) {
    switch (key) {
    case KeyEnter:
    case KeySpace:
        FResult = 0;
        Close();
        break;
    case KeyEscape:
        FResult = -1;
        Close();
        break;
    default:
        if (key >= '1' && key <= '9') {
            FResult = key - '1';
            Close();
        } else {
            Beep();
        }
        break;
    }
    key = 0;
}

void TMessageBoxForm::FormPaint(TCanvas& canvas) {
    PrepareCanvas(canvas);
    canvas.FillRect({0, 0, ClientWidth(), ClientHeight()});
    std::uint16_t w = 0;
    std::uint16_t h = 0;
    PaintText(canvas, w, h, FText);

    // A box that ends beyond the one screen is brought one pixel inside it and drawn again.
    if (MonitorCount() == 1) {
        const TSize screen = PrimaryScreenSize();
        const QPoint before = pos();
        if (Top() + Height() > screen.cy) SetTop(screen.cy - Height() - 1);
        if (Left() + Width() > screen.cx) SetLeft(screen.cx - Width() - 1);
        // Where the window system ignores the move, asking again would repaint forever.
        if (pos() != before) update();
    }

    const QRect footer = Box->geometry();
    GradientFill(canvas, {footer.left(), footer.top(), footer.right() + 1, footer.bottom() + 1},
                 clBtnFace, clScrollBar);
}

void TMessageBoxForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton ||
        event->position().y() - ClientOrigin().y() >= Box->y()) {
        TForm::mousePressEvent(event);
        return;
    }
    event->accept();
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) return;
    // No window manager to take the drag over: follow the mouse ourselves.
    FDragging = true;
    FDragStart = event->globalPosition().toPoint();
    FDragOrigin = pos();
}

void TMessageBoxForm::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging || !(event->buttons() & Qt::LeftButton)) {
        TForm::mouseMoveEvent(event);
        return;
    }
    event->accept();
    move(FDragOrigin + event->globalPosition().toPoint() - FDragStart);
}

void TMessageBoxForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FDragging = false;
    TForm::mouseReleaseEvent(event);
}

std::int32_t ShowMarkupMessage(std::uint8_t Kind, const std::string& Text,
                               const std::string& Buttons) {
    auto* form = new TMessageBoxForm(Kind, Text);
    form->Build(Buttons);
    QPointer<TMessageBoxForm> alive(form);
    form->ShowModal();
    if (alive.isNull()) return -1;
    const std::int32_t result = form->Result();
    // Released once control is back in the event loop.
    form->deleteLater();
    return result;
}

void ShowInfoMessage(const std::string& Text) {
    ShowMarkupMessage(mkInformation, Text, "OK");
}

} // namespace gyrovant
