#pragma once
// The New Game dialog: edits the five game settings. It loads them into its controls each
// time it is shown and stores them back whenever it closes; there is no cancel, so Escape
// accepts like Enter. The spin edits keep every value inside the game's ranges.

#include "platform/Form.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace gyrovant {

struct GameSettings;
class TBox;
class TEditUpDown;

class TSetupForm : public TForm {
    Q_OBJECT
public:
    // The settings are owned by the caller and must outlive the dialog.
    explicit TSetupForm(GameSettings& settings, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TBox* Box1 = nullptr;
    TEditUpDown* eSectors = nullptr;
    TEditUpDown* eRevs = nullptr;
    TEditUpDown* eFriction = nullptr;
    QCheckBox* cbAlpha = nullptr;
    QCheckBox* cbEliminate = nullptr;
    QPushButton* bContinue = nullptr;
    QLabel* Label4 = nullptr;

    void bContinueClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void FormKeyPress(char& key) override;

private:
    // The labelled spin edits and the line between the first and the others.
    void CreateRows();

    GameSettings& FSettings;
};

// The program's one New Game dialog; created by the main window at start-up.
extern TSetupForm* SetupForm;

} // namespace gyrovant
