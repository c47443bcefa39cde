// Every text of the three dialogs, as rendered, against the background it is drawn on: in
// Qt's light palette and in a dark desktop scheme.
#include "controls/BtnTransparent.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SetupUnit.h"
#include "game/HelpText.h"
#include "model/WheelModel.h"
#include "platform/Colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gyrovant {
namespace {

QPalette LightPalette() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

// A dark scheme as desktop colour tools give it: light grey text on dark grey faces, and a
// deep blue highlight meant for selection backgrounds.
QPalette DarkPalette() {
    QPalette palette;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd)},
        {QPalette::Button, QColor(0x42, 0x42, 0x45)},
        {QPalette::Light, QColor(0x97, 0x97, 0x97)},
        {QPalette::Midlight, QColor(0x5e, 0x5c, 0x64)},
        {QPalette::Dark, QColor(0x1e, 0x1d, 0x22)},
        {QPalette::Mid, QColor(0x37, 0x37, 0x3c)},
        {QPalette::Text, QColor(0xdd, 0xdd, 0xdd)},
        {QPalette::BrightText, Qt::white},
        {QPalette::ButtonText, QColor(0xdd, 0xdd, 0xdd)},
        {QPalette::Base, QColor(0x3d, 0x3d, 0x3d)},
        {QPalette::Window, QColor(0x22, 0x20, 0x20)},
        {QPalette::Shadow, Qt::black},
        {QPalette::Highlight, QColor(0x12, 0x60, 0x8a)},
        {QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9)},
        {QPalette::Link, QColor(0x09, 0x86, 0xd3)},
        {QPalette::LinkVisited, QColor(0xa7, 0x0b, 0x06)},
        {QPalette::AlternateBase, QColor(0x5c, 0x5b, 0x5a)},
        {QPalette::ToolTipBase, QColor(0x3f, 0x3f, 0x36)},
        {QPalette::ToolTipText, Qt::white},
        {QPalette::PlaceholderText, QColor(0xdd, 0xdd, 0xdd, 0x80)},
    };
    for (const auto& [role, color] : roles)
        palette.setColor(role, color);
    return palette;
}

class TScopedAppPalette {
public:
    explicit TScopedAppPalette(const QPalette& palette) : FSaved(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    TScopedAppPalette(const TScopedAppPalette&) = delete;
    TScopedAppPalette& operator=(const TScopedAppPalette&) = delete;
    ~TScopedAppPalette() { QApplication::setPalette(FSaved); }

private:
    QPalette FSaved;
};

struct TTextArea {
    std::string Name;
    QRect Rect; // in the window's coordinates
};

struct TMeasure {
    double Ratio = 0;
    QRgb Ink = 0;
    QRgb Ground = 0;
    int InkPixels = 0;
};

TColor Rgb(QRgb c) {
    return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

// The ground of each row is its commonest colour (text covers less of a row than its
// background, and gradients run from top to bottom); the ink is the pixel that stands out
// most from the ground of its row. Smoothed edges only lie between the two, so the ratio
// found is that of the text's full colour wherever a stroke covers a whole pixel.
TMeasure MeasureText(const QImage& image, const QRect& area) {
    TMeasure measure;
    const QRect rect = area.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
        QRgb ground = 0;
        int most = 0;
        for (const auto& [colour, count] : counts) {
            if (count > most) {
                ground = colour;
                most = count;
            }
        }
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            if (pixel == ground) continue;
            ++measure.InkPixels;
            const double ratio = ContrastRatio(Rgb(pixel), Rgb(ground));
            if (ratio > measure.Ratio) {
                measure = {ratio, pixel, ground, measure.InkPixels};
            }
        }
    }
    return measure;
}

QRect InWindow(const QWidget& window, const QWidget& widget, const QRect& rect) {
    return rect.translated(widget.mapTo(&window, QPoint(0, 0)));
}

std::vector<TTextArea> TextAreas(QWidget& window) {
    std::vector<TTextArea> areas;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        areas.push_back(
            {label->objectName().toStdString(), InWindow(window, *label, label->rect())});
    }
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        // The caption only, left of the box.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        areas.push_back({box->objectName().toStdString(),
                         InWindow(window, *box, QRect(0, 0, indicator.left() - 1, box->height()))});
    }
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        areas.push_back({edit->parentWidget()->objectName().toStdString(),
                         InWindow(window, *edit, edit->rect().adjusted(2, 2, -2, -2))});
    }
    // Inside the buttons' frames.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        areas.push_back({button->objectName().toStdString(),
                         InWindow(window, *button, button->rect().adjusted(4, 4, -4, -4))});
    }
    for (TBtnTransparent* button : window.findChildren<TBtnTransparent*>()) {
        const std::string name = button->objectName().isEmpty()
                                     ? "button " + button->accessibleName().toStdString()
                                     : button->objectName().toStdString();
        areas.push_back({name, InWindow(window, *button, button->rect().adjusted(3, 3, -3, -3))});
    }
    return areas;
}

QImage Rendered(QWidget& window) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage image = window.grab().toImage();
    window.hide();
    return image;
}

struct TPaletteCase {
    const char* Name;
    QPalette (*Make)();
};

class ContrastTest : public testing::TestWithParam<TPaletteCase> {
protected:
    // Measures every area and reports each ratio; returns the measures by name.
    std::map<std::string, TMeasure> Check(const char* dialog, const QImage& image,
                                          const std::vector<TTextArea>& areas) {
        std::map<std::string, TMeasure> measures;
        for (const TTextArea& area : areas) {
            const TMeasure m = MeasureText(image, area.Rect);
            measures[area.Name] = m;
            std::printf("%-6s %-10s %-16s %5.2f:1  ink #%06x on #%06x\n", GetParam().Name, dialog,
                        area.Name.c_str(), m.Ratio, m.Ink & 0xFFFFFFu, m.Ground & 0xFFFFFFu);
            EXPECT_GE(m.InkPixels, 3) << dialog << " " << area.Name << ": no text found";
            EXPECT_GE(m.Ratio, MinTextContrast) << dialog << " " << area.Name;
        }
        return measures;
    }
    bool Light() const { return std::string(GetParam().Name) == "light"; }
};

TEST_P(ContrastTest, NewGameDialog) {
    const TScopedAppPalette palette(GetParam().Make());
    GameSettings settings;
    TSetupForm form(settings);
    const QImage image = Rendered(form);
    const auto measures = Check("New Game", image, TextAreas(form));
    ASSERT_EQ(measures.size(), 10u);
    // The designed navy stands wherever it can be read.
    if (Light()) {
        EXPECT_EQ(Rgb(measures.at("Label4").Ink), clNavy);
    }
}

TEST_P(ContrastTest, MessageBox) {
    const TScopedAppPalette palette(GetParam().Make());
    TMessageBoxForm form(mkInformation, std::string(HelpText));
    form.Build("OK");
    const QImage image = Rendered(form);
    // The text inside its sunken frame, which ends 7 pixels inside the right edge and 9
    // above the footer.
    const QWidget* footer = form.findChild<QWidget*>("Box");
    ASSERT_NE(footer, nullptr);
    const QPoint origin = form.ClientOrigin();
    std::vector<TTextArea> areas = TextAreas(form);
    areas.push_back({"text", QRect(origin + QPoint(63, 11),
                                   origin + QPoint(form.ClientWidth() - 11, footer->y() - 13))});
    Check("Help", image, areas);
}

TEST_P(ContrastTest, AboutBox) {
    const TScopedAppPalette palette(GetParam().Make());
    NoSplash = true;
    TAboutForm form;
    const QImage image = Rendered(form);
    const auto measures = Check("About", image, TextAreas(form));
    for (const char* name : {"DonationLabel", "Contact1", "Contact2", "DonateButton", "OKButton"})
        EXPECT_EQ(measures.count(name), 1u) << name;
}

INSTANTIATE_TEST_SUITE_P(Palettes, ContrastTest,
                         testing::Values(TPaletteCase{"light", LightPalette},
                                         TPaletteCase{"dark", DarkPalette}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace gyrovant
