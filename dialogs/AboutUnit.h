#pragma once
// The About box: title, version, the donation appeal, the maker's details and two contact
// links, with "OK" and "Donate" on a gradient strip. Created once at start-up and hidden
// between showings; closing only hides it.

#include "platform/Form.h"

class QLabel;

namespace gyrovant {

class TBtnTransparent;

// Start-up flag: while false, the About box opens itself when it is created.
extern bool NoSplash;

class TAboutForm : public TForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void OKButtonClick();
    void Contact1Click();
    void Contact2Click();
    void DonateButtonClick();
    void pbToolbarPaint(TCanvas& canvas, int width, int height);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormKeyPress(char& key) override;

private:
    // The text rows of the panel with the etched lines between them.
    void CreateLabels();
    // The gradient strip along the bottom and its buttons.
    void CreateToolbar();

    QWidget* Panel1;
    QWidget* Panel2;
    QLabel* AboutIcon;
    QLabel* ProductName;
    QLabel* Label3;
    QLabel* Revision;
    QWidget* Bevel2;
    QLabel* DonationLabel;
    QWidget* Bevel1;
    QLabel* MakerLabel;
    QLabel* NoticeLabel;
    QLabel* Contact1;
    QLabel* Contact2;
    QLabel* Image1;
    QLabel* Image2;
    QWidget* pbToolbar;
    TBtnTransparent* DonateButton;
    TBtnTransparent* OKButton;
};

// The one About box, created by the main window at start-up; null until then.
extern TAboutForm* AboutForm;

} // namespace gyrovant
