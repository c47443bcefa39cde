#include "platform/Colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace gyrovant {

namespace {

TColor FromRgb(QRgb rgb) {
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// A see-through palette colour laid over the window background, as it would show on screen.
QColor Opaque(const QColor& color, const QColor& ground) {
    const double a = color.alphaF();
    return QColor::fromRgbF(static_cast<float>(color.redF() * a + ground.redF() * (1 - a)),
                            static_cast<float>(color.greenF() * a + ground.greenF() * (1 - a)),
                            static_cast<float>(color.blueF() * a + ground.blueF() * (1 - a)));
}

// Used before the application exists (and by tools without one): a light desktop theme.
TColor DefaultSystemColor(TColor color) {
    switch (color) {
    case clScrollBar:
        return RGBColor(0xC8, 0xC8, 0xC8);
    case clMenu:
    case clBtnFace:
        return RGBColor(0xF0, 0xF0, 0xF0);
    case clWindow:
    case clBtnHighlight:
    case clHighlightText:
        return clWhite;
    case clHighlight:
        return RGBColor(0x00, 0x78, 0xD7);
    case clBtnShadow:
        return RGBColor(0xA0, 0xA0, 0xA0);
    case clGrayText:
        return RGBColor(0x6D, 0x6D, 0x6D);
    default:
        return clBlack;
    }
}

TColor PaletteSystemColor(TColor color) {
    const QPalette palette = QGuiApplication::palette();
    auto role = [&](QPalette::ColorRole r) {
        return FromRgb(palette.color(QPalette::Active, r).rgb());
    };
    switch (color) {
    case clScrollBar:
        // Slightly darker than the button face, so a face-to-scroll-bar gradient shows.
        return role(QPalette::Midlight);
    case clMenu:
        return role(QPalette::Window);
    case clWindow:
        return role(QPalette::Base);
    case clMenuText:
    case clWindowText:
        return role(QPalette::WindowText);
    case clHighlight:
        return role(QPalette::Highlight);
    case clHighlightText:
        return role(QPalette::HighlightedText);
    case clBtnFace:
        return role(QPalette::Button);
    case clBtnShadow:
        return role(QPalette::Dark);
    case clGrayText:
        return FromRgb(Opaque(palette.color(QPalette::Active, QPalette::PlaceholderText),
                              palette.color(QPalette::Active, QPalette::Base))
                           .rgb());
    case clBtnText:
        return role(QPalette::ButtonText);
    case clBtnHighlight:
        return role(QPalette::Light);
    default:
        return role(QPalette::WindowText);
    }
}

} // namespace

TColor ColorToRGB(TColor color) {
    if ((color & SystemColorFlag) == 0) {
        return color & 0x00FFFFFFu;
    }
    if (qGuiApp == nullptr) {
        return DefaultSystemColor(color);
    }
    return PaletteSystemColor(color);
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    return FromRgb(color.rgb());
}

} // namespace gyrovant
