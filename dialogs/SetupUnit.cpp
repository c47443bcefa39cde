#include "dialogs/SetupUnit.h"

#include "controls/Box.h"
#include "controls/EditUpDown.h"
#include "lib/AnsiStringLib.h"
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

TEditUpDown* NewSpinEdit(QWidget* parent, const QString& name, const QRect& bounds,
                         TSettingRange range, int value) {
    auto* edit = new TEditUpDown(parent);
    edit->setObjectName(name);
    edit->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    edit->SetMin(range.Min);
    edit->SetMax(range.Max);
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
    IsDialog = true;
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

    // Two lowered bevels, one inside the other.
    Panel1 = new QFrame(ClientArea());
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(4, 24, 189, 185);

    CreateRows();

    cbAlpha = NewCheckBox(Panel1, "cbAlpha", "Use Alphabet", {8, 36, 121, 25});
    cbEliminate = NewCheckBox(Panel1, "cbEliminate", "Eliminate Winners", {8, 60, 121, 25});

    bContinue = new QPushButton("Start", ClientArea());
    bContinue->setObjectName("bContinue");
    bContinue->setGeometry(56, 216, 81, 21);
    bContinue->setAutoDefault(false);
    connect(bContinue, &QPushButton::clicked, this, [this] { bContinueClick(); });

    Label4 = NewLabel(ClientArea(), "Label4", "New Game", Qt::AlignHCenter | Qt::AlignTop,
                      {4, 4, 189, 17});
    Label4->setFont(PixelFont("Arial", 16, true));
    QPalette heading = Label4->palette();
    // Navy as designed, unless the desktop's face is too dark to read it on.
    heading.setColor(QPalette::WindowText, ToQColor(ReadableOn(clNavy, clBtnFace)));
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

void TSetupForm::CreateRows() {
    Box1 = new TBox(Panel1);
    Box1->setObjectName("Box1");
    Box1->setGeometry(8, 96, 177, 9);
    Box1->SetLineBottom(false);
    Box1->SetLineLeft(false);
    Box1->SetLineRight(false);

    const Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
    // One row per value: its label on the left, its spin edit on the right.
    const struct {
        QLabel** label;
        const char* labelName;
        const char* caption;
        TEditUpDown** edit;
        const char* editName;
        int top;
        TSettingRange range;
        int value;
    } rows[] = {
        {&Label1, "Label1", "Number Of Sectors", &eSectors, "eSectors", 8, SectorsRange, 8},
        {&Label2, "Label2", "Number Of Rotations", &eRevs, "eRevs", 112, RevsRange, 4},
        {&Label3, "Label3", "Friction (%)", &eFriction, "eFriction", 144, FrictionRange, 4},
    };
    for (const auto& row : rows) {
        QLabel* label =
            NewLabel(Panel1, row.labelName, row.caption, leftMiddle, {8, row.top, 109, 29});
        TEditUpDown* edit =
            NewSpinEdit(Panel1, row.editName, {116, row.top, 65, 29}, row.range, row.value);
        // Screen readers name the spin edit after the label beside it.
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
        *row.label = label;
        *row.edit = edit;
    }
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
    if (key == KeyEnter || key == KeyEscape) {
        Close();
        key = 0;
    }
}

void TSetupForm::bContinueClick() {
    Close();
}

} // namespace gyrovant
