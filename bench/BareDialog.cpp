// The start-up anchor: a bare Qt Widgets program that shows a dialog like the New Game
// dialog (three labelled spin boxes, two check boxes, a button) and nothing else.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Dialog");
    dialog.setFixedSize(198, 200);
    const char* names[] = {"Sectors", "Revolutions", "Friction"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(names[i], &dialog);
        label->setGeometry(8, 8 + 36 * i, 80, 20);
        auto* spin = new QSpinBox(&dialog);
        spin->setGeometry(100, 8 + 36 * i, 80, 24);
        spin->setRange(1, 98);
    }
    auto* alpha = new QCheckBox("Use Alphabet", &dialog);
    alpha->setGeometry(8, 116, 180, 20);
    auto* eliminate = new QCheckBox("Eliminate Winners", &dialog);
    eliminate->setGeometry(8, 140, 180, 20);
    auto* start = new QPushButton("Start", &dialog);
    start->setGeometry(60, 168, 80, 26);
    start->setDefault(true);
    dialog.show();
    return QApplication::exec();
}
