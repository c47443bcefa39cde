#include "dialogs/SetupUnit.h"

#include "controls/Box.h"
#include "controls/EditUpDown.h"
#include "lib/WindowsLib.h"
#include "model/WheelModel.h"
#include "platform/Colors.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <utility>

namespace gyrovant {

TSetupForm* SetupForm = nullptr;

namespace {

QFont PixelFont(const QString& family, int pixelSize, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption,
                 Qt::Alignment alignment, const QRect& bounds) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAlignment(alignment);
    label->setGeometry(bounds);
    return label;
}

TEditUpDown* NewSpinEdit(QWidget* parent, const QString& name, const QRect& bounds, int min,
                         int max, int value) {
    auto* edit = new TEditUpDown(parent);
    edit->setObjectName(name);
    edit->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    edit->SetMin(min);
    edit->SetMax(max);
    edit->SetValue(value);
    return edit;
}

// A check box with its caption on the left, flush with the control's left edge, and the box
// at its right edge. Right-to-left layout puts the box on the right but would push the
// caption against it, so the caption and its focus frame are drawn left-aligned.
class TLeftTextCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // The whole control takes the click, caption and box alike; the style's click area would
    // follow the right-to-left layout rather than where the caption is drawn.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent* event) override {
        (void)event;
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton indicator = option;
        indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
        QStyleOptionButton label = option;
        label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        label.direction = Qt::LeftToRight;
        painter.drawControl(QStyle::CE_CheckBoxLabel, label);
        if (option.state & QStyle::State_HasFocus) {
            // The style frames the caption where right-to-left layout would put it; move
            // the frame to where the caption is drawn.
            const int middle = Qt::AlignVCenter | Qt::TextShowMnemonic;
            const QRect drawn = style()->itemTextRect(fontMetrics(), label.rect,
                                                      Qt::AlignLeft | middle, true, text());
            const QRect mirrored = style()->itemTextRect(fontMetrics(), label.rect,
                                                         Qt::AlignRight | middle, true, text());
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style()
                             ->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this)
                             .translated(drawn.left() - mirrored.left(), 0)
                             .intersected(rect());
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

QCheckBox* NewCheckBox(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& bounds) {
    auto* box = new TLeftTextCheckBox(caption, parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setGeometry(bounds);
    return box;
}

} // namespace

TSetupForm::TSetupForm(GameSettings& settings, QWidget* parent)
    : TForm(parent), FSettings(settings) {
    setObjectName("SetupForm");
    setWindowTitle("Gyrovant");
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons(false);
    SetClientSize(198, 242);
    move(46, 85);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    palette.setColor(QPalette::WindowText, ToQColor(clWindowText));
    setPalette(palette);
    setFont(PixelFont("MS Sans Serif", 11));
    KeyPreview = true;

    const Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

    // Two lowered bevels, one inside the other.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(4, 24, 189, 185);

    Label1 = NewLabel(Panel1, "Label1", "Number Of Sectors", leftMiddle, {8, 8, 109, 29});
    Label2 = NewLabel(Panel1, "Label2", "Number Of Rotations", leftMiddle, {8, 112, 109, 29});
    Label3 = NewLabel(Panel1, "Label3", "Friction (%)", leftMiddle, {8, 144, 109, 29});

    Box1 = new TBox(Panel1);
    Box1->setObjectName("Box1");
    Box1->setGeometry(8, 96, 177, 9);
    Box1->SetLineBottom(false);
    Box1->SetLineLeft(false);
    Box1->SetLineRight(false);

    eSectors = NewSpinEdit(Panel1, "eSectors", {116, 8, 65, 29}, 3, 26, 8);
    eRevs = NewSpinEdit(Panel1, "eRevs", {116, 112, 65, 29}, 1, 10, 4);
    eFriction = NewSpinEdit(Panel1, "eFriction", {116, 144, 65, 29}, 1, 98, 4);

    // Screen readers name each spin edit, and its edit box that takes the focus, after the
    // label beside it.
    for (auto [label, edit] : {std::pair{Label1, eSectors}, {Label2, eRevs}, {Label3, eFriction}}) {
        label->setBuddy(edit->Edit());
        edit->setAccessibleName(label->text());
        edit->Edit()->setAccessibleName(label->text());
    }

    cbAlpha = NewCheckBox(Panel1, "cbAlpha", "Use Alphabet", {8, 36, 121, 25});
    cbEliminate = NewCheckBox(Panel1, "cbEliminate", "Eliminate Winners", {8, 60, 121, 25});

    bContinue = new QPushButton("Start", this);
    bContinue->setObjectName("bContinue");
    bContinue->setGeometry(56, 216, 81, 21);
    bContinue->setAutoDefault(false);
    connect(bContinue, &QPushButton::clicked, this, [this] { bContinueClick(); });

    Label4 = NewLabel(this, "Label4", "New Game", Qt::AlignHCenter | Qt::AlignTop, {4, 4, 189, 17});
    Label4->setFont(PixelFont("Arial", 16, true));
    QPalette heading = Label4->palette();
    heading.setColor(QPalette::WindowText, ToQColor(clNavy));
    Label4->setPalette(heading);

    // The button first, then the panel's controls from top to bottom.
    setTabOrder(bContinue, eSectors);
    setTabOrder(eSectors, cbAlpha);
    setTabOrder(cbAlpha, cbEliminate);
    setTabOrder(cbEliminate, eRevs);
    setTabOrder(eRevs, eFriction);
    // The spin edits' containers keep their places in the chain ahead of the button, so the
    // window's first focus is set rather than taken from the chain.
    bContinue->setFocus(Qt::OtherFocusReason);
}

void TSetupForm::FormShow() {
    PlaceFormAtCursor(*this);
    eSectors->SetValue(FSettings.Sectors);
    cbAlpha->setChecked(FSettings.Alpha);
    cbEliminate->setChecked(FSettings.Eliminate);
    eRevs->SetValue(FSettings.Revs);
    eFriction->SetValue(FSettings.Friction);
}

void TSetupForm::FormClose() {
    // Reading a spin edit's value takes text still being typed, clamped into its range.
    FSettings.Sectors = eSectors->Value();
    FSettings.Alpha = cbAlpha->isChecked();
    FSettings.Eliminate = cbEliminate->isChecked();
    FSettings.Revs = eRevs->Value();
    FSettings.Friction = eFriction->Value();
}

void TSetupForm::FormKeyPress(char& key) {
    if (key == 13 || key == 27) {
        Close();
        key = 0;
    }
}

void TSetupForm::bContinueClick() {
    Close();
}

} // namespace gyrovant
