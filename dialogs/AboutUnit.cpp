/*
 * Builds the About box in code at fixed pixel positions and runs it. The constructor makes the
 * panels, labels, pictures and buttons, then calls FormCreate, which may show the box at once,
 * before the constructor has returned. FormActivate later replaces the placeholder texts and
 * picture with the application's own. Links and buttons hold callbacks that lead to the form's
 * click methods, and these close the box or hand an address to ShellOpen. For a link, the mouse,
 * the keyboard and assistive technology all end in the same OnClick.
 */
#include "dialogs/AboutUnit.h"

#include "controls/BtnTransparent.h"
#include "controls/PaintBox.h"
#include "lib/AnsiStringLib.h"
#include "lib/WindowsLib.h"
#include "platform/Accessibility.h"
#include "platform/QtCanvas.h"
#include "platform/Services.h"

#include "BuildInfo.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionFocusRect>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gyrovant {

// Set by FormCreate when a switch asks for it, and never cleared here.
bool NoSplash = false;
// The constructor does not set this, so code that runs while the start-up showing is open inside
// FormCreate cannot count on it.
TAboutForm* AboutForm = nullptr;

namespace {

const char* const DonationText = "This programme is paid for entirely by donation. If you find "
                                 "this programme useful, please give something in support. "
                                 "Thanks.";
const std::string WebAddress = BuildInfo::Web;

// Decides the colour of a ring's top and left edges: shadow for Lowered, highlight for Raised.
enum class TBevelCut { Lowered, Raised };

// A one-pixel ring: top and left in one colour, bottom and right in the other, the
// bottom-left and top-right corners taking the second colour.
void DrawRing(TCanvas& canvas, int left, int top, int right, int bottom, TBevelCut cut) {
    // right and bottom lie one past the ring: a 53 by 53 panel at inset 0 has its last column and
    // row at 52.
    const TColor light = clBtnHighlight;
    const TColor dark = clBtnShadow;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = cut == TBevelCut::Raised ? light : dark;
    canvas.MoveTo(left, bottom - 1);
    canvas.LineTo(left, top);
    canvas.LineTo(right - 1, top);
    canvas.Pen.Color = cut == TBevelCut::Raised ? dark : light;
    // This stroke must come second: it starts on the top-right corner and covers the bottom-left
    // one, overpainting the first colour at both. Running on to left - 1 covers the corner even
    // where a line leaves out its end point.
    canvas.MoveTo(right - 1, top);
    canvas.LineTo(right - 1, bottom - 1);
    canvas.LineTo(left - 1, bottom - 1);
}

// A panel that draws its bevels, outermost first, and lets the form's face show through.
class TPanel : public QWidget {
public:
    TPanel(QWidget* parent, std::vector<TBevelCut> bevels)
        : QWidget(parent), FBevels(std::move(bevels)) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        TQtCanvas canvas(*this);
        int inset = 0;
        // Each ring moves in by one pixel on every side. Panel1, 274 by 201 with two bevels, gets
        // one ring over columns 0 to 273 and a second over 1 to 272.
        for (TBevelCut cut : FBevels) {
            DrawRing(canvas, inset, inset, width() - inset, height() - inset, cut);
            ++inset;
        }
    }

private:
    std::vector<TBevelCut> FBevels;
};

// An etched line along the bottom edge: shadow above, highlight below.
class TBottomLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        TQtCanvas canvas(*this);
        canvas.Pen.Width = 1;
        canvas.Pen.Color = clBtnShadow;
        // In a widget 5 pixels high the shadow falls on row 3 and the highlight on row 4, leaving
        // the rows above untouched.
        canvas.MoveTo(0, height() - 2);
        canvas.LineTo(width(), height() - 2);
        canvas.Pen.Color = clBtnHighlight;
        canvas.MoveTo(0, height() - 1);
        canvas.LineTo(width(), height() - 1);
    }
};

// A link: a label that reports a left click (press and release over it), and that Tab
// reaches, with a focus mark around its text, and Space or Enter opens.
class TClickLabel : public QLabel {
public:
    // Qt::TabFocus admits the Tab key only, so clicking a link leaves the focus where it was.
    explicit TClickLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::TabFocus); }
    // May be empty; each caller tests it first.
    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!IsActivationKey(event)) {
            QLabel::keyPressEvent(event);
            return;
        }
        // Accepting the key stops Qt from offering it to the parent widgets, even when OnClick is
        // empty.
        event->accept();
        if (OnClick) OnClick();
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        QStyleOptionFocusRect focus;
        // initFrom sets rect to the whole widget, so the narrower rectangle has to be assigned
        // after it.
        focus.initFrom(this);
        // The rectangle follows the alignment, so on a centred link the mark hugs the words, not
        // the full 185 pixels. It gains a pixel at each side and is then cut to the widget, beyond
        // which nothing would show.
        focus.rect = style()
                         ->itemTextRect(fontMetrics(), contentsRect(), alignment(), true, text())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) FPressed = true;
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press even if the pointer has left it,
        // hence the test against rect(): press, drag off and let go gives no click. This is worked
        // out before FPressed is cleared.
        const bool click = event->button() == Qt::LeftButton && FPressed &&
                           rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton) FPressed = false;
        QLabel::mouseReleaseEvent(event);
        if (click && OnClick) OnClick();
    }

private:
    bool FPressed = false;
};

// A link to assistive technology: its text, its hint, and the press action Enter has.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TClickLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins; the label's text stands in only when there is none.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        return QStringList(QAccessibleActionInterface::pressAction())
               << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // The cast holds because the constructor accepts nothing but a TClickLabel.
        auto* link = static_cast<TClickLabel*>(widget());
        if (name == QAccessibleActionInterface::pressAction()) {
            if (link->OnClick) link->OnClick();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == QAccessibleActionInterface::pressAction()) return {QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// Used for the form and both buttons; the text labels get their own fonts in CreateLabels.
const TFont DefaultFont = {.Name = "MS Sans Serif", .Size = 8};

// A fixed-size label laid out at its designed place; the text is shown as it stands, never
// read as markup.
template <typename TLabel = QLabel>
TLabel* MakeLabel(QWidget* parent, const char* name, const QRect& rect, const QString& text,
                  const TFont& font, Qt::Alignment alignment) {
    auto* label = new TLabel(parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setTextFormat(Qt::PlainText);
    // Callers pass the horizontal alignment only; the vertical one is fixed here.
    label->setAlignment(alignment | Qt::AlignTop);
    label->setFont(TQtCanvas::ToQFont(font));
    QPalette palette = label->palette();
    // The designed colour, unless it is too faint on the desktop's face (the highlight
    // colour is meant as a background, and a dark face hides it).
    palette.setColor(QPalette::WindowText, ToQColor(ReadableOn(font.Color, clBtnFace)));
    label->setPalette(palette);
    label->setText(text);
    return label;
}

QLabel* MakeImage(QWidget* parent, const char* name, int left, int top) {
    auto* image = new QLabel(parent);
    image->setObjectName(name);
    // The label stays empty until its caller, FormCreate or FormActivate gives it a pixmap.
    image->setGeometry(left, top, 32, 32);
    return image;
}

// Our 16-colour 32 x 32 picture of the wheel with its pointer.
QPixmap WheelPicture() {
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing them also keeps the area outside the wheel
    // see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Sector 0 is the one at the upper right, beside the pointer.
    const QColor colours[] = {Qt::white, Qt::yellow,  Qt::green, Qt::cyan,
                              Qt::blue,  Qt::magenta, Qt::red,   Qt::lightGray};
    const QRect wheel(2, 2, 28, 28);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        painter.setBrush(colours[i]);
        // drawPie counts in sixteenths of a degree, anticlockwise from three o'clock. Sector 1
        // starts at 720, which is 45 degrees, and ends at the top of the wheel.
        painter.drawPie(wheel, i * 45 * 16, 45 * 16);
    }
    // Without this the outline's ellipse would be filled and hide the sectors.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    painter.drawEllipse(wheel);
    painter.setBrush(Qt::black);
    // The hub shares the wheel's centre: 13 + 6 / 2 and 2 + 28 / 2 both give 16.
    painter.drawEllipse(QRect(13, 13, 6, 6));
    // The pointer at the upper right, as in the game.
    painter.setBrush(Qt::red);
    painter.setPen(Qt::black);
    const QPoint pointer[] = {QPoint(31, 0), QPoint(31, 9), QPoint(22, 9)};
    painter.drawPolygon(pointer, 3);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : TForm(parent) {
    PresentWidgetsAs<TClickLabel, TLinkAccessible>();
    setObjectName("AboutForm");
    IsDialog = true;
    setWindowTitle("About");
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetBorderIcons(true);
    SetStayOnTop(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(face);
    setAutoFillBackground(true);
    setFont(TQtCanvas::ToQFont(DefaultFont));
    SetBorderWidth(4);

    Panel1 = new TPanel(ClientArea(), {TBevelCut::Lowered, TBevelCut::Lowered});
    Panel1->setObjectName("Panel1");
    // The 201 rows here and the 31 of pbToolbar below make up the client height of 232.
    Panel1->setGeometry(0, 0, 274, 201);

    Panel2 = new TPanel(Panel1, {TBevelCut::Raised});
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(12, 12, 53, 53);
    AboutIcon = MakeImage(Panel2, "AboutIcon", 10, 10);
    // The pixmap set in FormActivate may not measure exactly 32 by 32, so it is stretched to fit.
    AboutIcon->setScaledContents(true);

    CreateLabels();

    // Image1 takes columns 4 to 35 and Image2 columns 236 to 267, leaving room for the links at 44
    // to 228.
    Image1 = MakeImage(Panel1, "Image1", 4, 164);
    // Needed before FormCreate, which copies this pixmap to Image2; FormActivate also falls back
    // on it.
    Image1->setPixmap(WheelPicture());
    Image2 = MakeImage(Panel1, "Image2", 236, 164);

    CreateToolbar();

    // The window takes the size of its controls.
    SetClientSize(274, 232);
    // Has to stay last: the pointer members have no initial values, and FormCreate may open the
    // window on the spot, running handlers that use them. Being called during construction, it
    // does not reach an override in a derived class.
    FormCreate();
}

void TAboutForm::CreateLabels() {
    // The etched lines come first: nothing is drawn where they meet the labels.
    Bevel2 = new TBottomLine(Panel1);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setGeometry(8, 72, 257, 5);
    Bevel1 = new TBottomLine(Panel1);
    Bevel1->setObjectName("Bevel1");
    // Row 124 is shared with DonationLabel, which covers 80 to 124, but the etched lines fall on
    // rows 127 and 128, clear of it.
    Bevel1->setGeometry(8, 124, 257, 5);

    const TFont arialBold = {.Name = "Arial", .Size = 8, .Bold = true};
    const TFont arialLarge = {.Name = "Arial", .Size = 18, .Bold = true};
    const TFont timesItalic = {.Name = "Times New Roman", .Size = 8, .Italic = true};
    const TFont notice = {.Name = "MS Sans Serif", .Size = 8, .Bold = true, .Color = clHighlight};
    const TFont link = {
        .Name = "MS Sans Serif", .Size = 8, .Underline = true, .Color = clHighlight};
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const struct {
        // Address of the member that receives the new label, so one loop can fill them all.
        QLabel** field;
        const char* name;
        QRect rect;
        const char* text;
        const TFont& font;
        Qt::Alignment alignment;
        // Selects TClickLabel instead of QLabel. The contacts loop below casts on the strength of
        // it, so both contact rows must keep it true.
        bool clickable;
    } labels[] = {
        {&ProductName, "ProductName", {76, 8, 193, 29}, "Project Name", arialLarge, left, false},
        {&Label3, "Label3", {76, 36, 21, 17}, "Rev", timesItalic, left, false},
        {&Revision, "Revision", {100, 36, 157, 17}, "Revision", timesItalic, left, false},
        {&DonationLabel, "DonationLabel", {8, 80, 257, 45}, DonationText, notice, centre, false},
        {&MakerLabel, "MakerLabel", {8, 132, 257, 17}, BuildInfo::Maker, arialBold, centre, false},
        {&NoticeLabel,
         "NoticeLabel",
         {8, 148, 257, 17},
         BuildInfo::Notice,
         arialBold,
         centre,
         false},
        {&Contact1, "Contact1", {44, 164, 185, 13}, BuildInfo::Web, link, centre, true},
        {&Contact2, "Contact2", {44, 180, 185, 13}, BuildInfo::Email, link, centre, true},
    };
    for (const auto& row : labels) {
        const QString text = QString::fromUtf8(row.text);
        *row.field =
            row.clickable
                ? MakeLabel<TClickLabel>(Panel1, row.name, row.rect, text, row.font, row.alignment)
                : MakeLabel(Panel1, row.name, row.rect, text, row.font, row.alignment);
    }
    // The appeal is too long for one line of 257 pixels; the other labels stay unwrapped.
    DonationLabel->setWordWrap(true);

    const struct {
        QLabel* label;
        const char* tip;
        void (TAboutForm::*click)();
    } contacts[] = {{Contact1, "Visit our Web site", &TAboutForm::Contact1Click},
                    {Contact2, "email us", &TAboutForm::Contact2Click}};
    for (const auto& contact : contacts) {
        auto* label = static_cast<TClickLabel*>(contact.label);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(contact.tip);
        // The method pointer is captured by value because the table is gone by the time a click
        // arrives.
        label->OnClick = [this, click = contact.click] { (this->*click)(); };
    }
}

void TAboutForm::CreateToolbar() {
    // The buttons come after the paint box so that its gradient shows through them.
    auto* toolbar = new TPaintBox(ClientArea());
    toolbar->OnPaint = [this](TPaintBox* sender, TCanvas& canvas) {
        pbToolbarPaint(canvas, sender->width(), sender->height());
    };
    pbToolbar = toolbar;
    pbToolbar->setObjectName("pbToolbar");
    pbToolbar->setGeometry(0, 201, 274, 31);

    auto makeButton = [this](const char* name, const char* caption, int left) {
        auto* button = new TBtnTransparent(ClientArea());
        button->setObjectName(name);
        // Rows 204 to 228 lie within the strip's 201 to 231. With left at 0 and 208, the 66-pixel
        // buttons touch both ends of the 274 columns.
        button->setGeometry(left, 204, 66, 25);
        button->SetCaption(caption);
        button->SetLayout(blGlyphLeft);
        button->SetGroupIndex(0);
        button->SetBevel(2);
        button->SetFont(DefaultFont);
        return button;
    };
    DonateButton = makeButton("DonateButton", "Donate", 0);
    DonateButton->OnClick = [this](TBtnTransparent*) { DonateButtonClick(); };
    OKButton = makeButton("OKButton", "OK", 208);
    OKButton->OnClick = [this](TBtnTransparent*) { OKButtonClick(); };
}

void TAboutForm::FormCreate() {
    Image2->setPixmap(Image1->pixmap());
    for (const std::string& argument : CommandLineArguments()) {
        // Either switch will do, at any place on the command line, and repeats change nothing.
        if (SameTextNoCase(argument, "-nosplash") || SameTextNoCase(argument, "-noabout")) {
            NoSplash = true;
        }
    }
    // Tested once all arguments have been read; it governs this start-up showing only.
    if (!NoSplash) ShowModal();
}

void TAboutForm::FormShow() {
    PlaceFormAtCursor(*this);
    // The box itself has the focus when it opens, so Enter closes it; Tab reaches the links
    // and buttons.
    setFocus(Qt::OtherFocusReason);
}

// Replaces the placeholders "Project Name" and "Revision" from CreateLabels and fills AboutIcon,
// which is empty until now.
void TAboutForm::FormActivate() {
    QIcon icon = QApplication::windowIcon();
    // An application without a window icon gets the wheel picture instead.
    AboutIcon->setPixmap(icon.isNull() ? Image1->pixmap() : icon.pixmap(32, 32));
    ProductName->setText(QCoreApplication::applicationName());
    Revision->setText(QString::fromStdString(GetFileVersionText()));
}

void TAboutForm::FormKeyPress(char& key) {
    if (key != KeyEnter && key != KeyEscape) return;
    // Zero goes back to the caller through the reference, marking the key as used; other keys
    // return unchanged.
    key = 0;
    Close();
}

void TAboutForm::OKButtonClick() {
    Close();
}

void TAboutForm::Contact1Click() {
    // The label's text is itself the address opened, so rewording the label would change the
    // target.
    ShellOpen(this, Contact1->text().toStdString());
}

void TAboutForm::Contact2Click() {
    // The label shows the bare address; the prefix makes it a mail link.
    ShellOpen(this, "MailTo:" + Contact2->text().toStdString());
}

void TAboutForm::DonateButtonClick() {
    // Built from the constant, not from Contact1's text. The slash is added here, so WebAddress is
    // expected to end without one.
    ShellOpen(this, WebAddress + "/?donate");
}

void TAboutForm::pbToolbarPaint(TCanvas& canvas, int width, int height) {
    // Width and height come from the paint box at each painting, so the gradient always fills it
    // whole.
    GradientFill(canvas, {0, 0, width, height}, clBtnFace, clScrollBar);
}

} // namespace gyrovant
