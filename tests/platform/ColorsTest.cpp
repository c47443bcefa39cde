#include "platform/Colors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gyrovant {
namespace {

TEST(ColorsTest, ContrastRatioFollowsTheGuidelinesFormula) {
    const struct {
        TColor A, B;
        double Ratio;
    } cases[] = {
        {clBlack, clWhite, 21.0},
        {clWhite, clBlack, 21.0},
        {clGray, clGray, 1.0},
        {clNavy, RGBColor(240, 240, 240), 14.048},
        {clNavy, RGBColor(0x42, 0x42, 0x45), 1.599},
        {RGBColor(0x12, 0x60, 0x8a), RGBColor(0x42, 0x42, 0x45), 1.462},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(c.A, c.B), c.Ratio, 0.001) << c.A << " on " << c.B;
}

// The index of the strongest of the three channels.
int Dominant(TColor c) {
    const int channels[] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    return static_cast<int>(std::max_element(channels, channels + 3) - channels);
}

TEST(ColorsTest, ReadableOnKeepsReadableColoursAndMovesOthersJustFarEnough) {
    const struct {
        TColor Text, Ground;
        bool Kept;
    } cases[] = {
        {clNavy, RGBColor(240, 240, 240), true},
        {clWhite, RGBColor(0x42, 0x42, 0x45), true},
        // Too dark on a dark face: lighter.
        {clNavy, RGBColor(0x42, 0x42, 0x45), false},
        {RGBColor(0x12, 0x60, 0x8a), RGBColor(0x42, 0x42, 0x45), false},
        // Too light on a light face: darker.
        {RGBColor(0x30, 0x8c, 0xc6), RGBColor(0xef, 0xef, 0xef), false},
        {RGBColor(0, 0x78, 0xd7), RGBColor(240, 240, 240), false},
        {clMaroon, clBlack, false},
        // On a mid grey only one side reaches the ratio.
        {RGBColor(0x80, 0x80, 0x80), RGBColor(0x76, 0x76, 0x76), false},
    };
    for (const auto& c : cases) {
        const TColor readable = ReadableOn(c.Text, c.Ground);
        const double ratio = ContrastRatio(readable, c.Ground);
        EXPECT_GE(ratio, MinTextContrast) << c.Text << " on " << c.Ground;
        if (c.Kept) {
            EXPECT_EQ(readable, c.Text);
            continue;
        }
        // The nearest colour that reaches the ratio lands just past it, and keeps its hue.
        EXPECT_LT(ratio, MinTextContrast + 0.25) << c.Text << " on " << c.Ground;
        if (GetRValue(c.Text) != GetGValue(c.Text)) {
            EXPECT_EQ(Dominant(readable), Dominant(c.Text));
        }
    }
}

TEST(ColorsTest, ReadableOnResolvesSystemColours) {
    EXPECT_EQ(ReadableOn(clWindowText, clBtnFace), ColorToRGB(clWindowText));
    EXPECT_GE(ContrastRatio(ReadableOn(clHighlight, clBtnFace), clBtnFace), MinTextContrast);
}

} // namespace
} // namespace gyrovant
