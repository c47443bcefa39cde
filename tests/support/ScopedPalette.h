#pragma once
// Gives the application palette known colours for one scope and puts the old palette back at
// its end, also when an assertion leaves the test early.

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <utility>

namespace gyrovant {

class TScopedPalette {
public:
    explicit TScopedPalette(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors)
        : FSaved(QApplication::palette()) {
        QPalette palette = FSaved;
        for (const auto& [role, color] : colors)
            palette.setColor(role, color);
        QApplication::setPalette(palette);
    }
    TScopedPalette(const TScopedPalette&) = delete;
    TScopedPalette& operator=(const TScopedPalette&) = delete;
    ~TScopedPalette() { QApplication::setPalette(FSaved); }

private:
    QPalette FSaved;
};

} // namespace gyrovant
