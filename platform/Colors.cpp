/*
 * Resolves colour values to plain RGB and finds readable variants of a text colour. A value with
 * SystemColorFlag names a role, looked up in the application's palette or, before there is an
 * application, in a fixed table; other values are RGB already. The palette is read at each lookup,
 * so a resolved colour does not follow a later theme change. ReadableOn builds on this: it
 * resolves both colours, measures their contrast, and moves the text's lightness in OKLab until
 * the ratio is met.
 */
#include "platform/Colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>

namespace gyrovant {

namespace {

// Alpha is dropped here, so a see-through colour has to go through Opaque first.
TColor FromRgb(QRgb rgb) {
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// A see-through palette colour laid over the window background, as it would show on screen.
QColor Opaque(const QColor& color, const QColor& ground) {
    // Plain linear mixing per channel: black at alpha 0.5 over white gives 0.5, a mid grey. The
    // ground's own alpha is ignored, so it should be opaque.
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
        // The text roles clWindowText, clMenuText and clBtnText have no case above and get their
        // black here, as does an unknown system colour.
        return clBlack;
    }
}

TColor PaletteSystemColor(TColor color) {
    const QPalette palette = QGuiApplication::palette();
    auto role = [&](QPalette::ColorRole r) {
        // The Active group is named outright, so the colours stay the same when the window loses
        // focus.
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
        // The placeholder colour may be see-through; without the blend, FromRgb would show it at
        // full strength, not greyed.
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
        // Keeps the three colour channels and clears the top byte.
        return color & 0x00FFFFFFu;
    }
    if (qGuiApp == nullptr) {
        return DefaultSystemColor(color);
    }
    // The flag is still set on the value passed on, because the switch cases compare against the
    // whole constants.
    return PaletteSystemColor(color);
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    // The result is always plain RGB: a system colour sent through ToQColor and back has lost its
    // link to the palette.
    return FromRgb(color.rgb());
}

namespace {

using TTriple = std::array<double, 3>;

// Undoes the sRGB curve, since luminance and OKLab are defined on linear light. Channels 0 to 10
// fall on the straight part; 128 becomes about 0.216, not 0.5.
double ToLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int FromLinear(double c) {
    // The clamp absorbs the slack InGamut allows, so the result stays within 0 to 255.
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(v * 255));
}

// The weights add up to 1, so black gives 0 and white 1.
double Luminance(TColor rgb) {
    return 0.2126 * ToLinear(GetRValue(rgb)) + 0.7152 * ToLinear(GetGValue(rgb)) +
           0.0722 * ToLinear(GetBValue(rgb));
}

double RatioOfRgb(TColor a, TColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The WCAG contrast ratio, the same whichever colour comes first: 1 for equal colours, 1.05 /
    // 0.05 = 21 for black and white. The 0.05 also keeps black from causing a division by zero.
    // Both colours must be resolved already.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// OKLab: a lightness that follows perception, so equal steps look equal at every hue.
TTriple ToOklab(TColor rgb) {
    const double r = ToLinear(GetRValue(rgb));
    const double g = ToLinear(GetGValue(rgb));
    const double b = ToLinear(GetBValue(rgb));
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    // Lightness comes first, then the two colour axes. White has l, m and s of 1, which gives
    // lightness 1 and both axes about 0, as for any grey.
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Linear RGB of an OKLab colour; outside 0..1 where the colour is out of the sRGB gamut.
TTriple OklabToLinear(const TTriple& lab) {
    // Cubing reverses the cube roots taken in ToOklab.
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool InGamut(const TTriple& linear) {
    // Rounding in the matrices can put a colour on the gamut's edge a hair outside it.
    constexpr double slack = 1e-9;
    return std::all_of(linear.begin(), linear.end(),
                       [](double c) { return c >= -slack && c <= 1 + slack; });
}

// The colour of lightness `lightness` with the hue of `lab`, keeping as much of its chroma
// as the sRGB gamut allows.
TColor AtLightness(const TTriple& lab, double lightness) {
    // The fraction of chroma kept. Both axes are scaled by it alike, which is what preserves the
    // hue.
    double keep = 1;
    if (!InGamut(OklabToLinear({lightness, lab[1], lab[2]}))) {
        double low = 0;
        double high = 1;
        // Bisection: low stays in gamut, since 0 is a plain grey, and high stays outside. If half
        // the chroma fits, 0.75 is tried next. Thirty halvings narrow the gap to about 1e-9, and
        // taking low ends on the displayable side.
        for (int i = 0; i < 30; ++i) {
            const double mid = (low + high) / 2;
            (InGamut(OklabToLinear({lightness, lab[1] * mid, lab[2] * mid})) ? low : high) = mid;
        }
        keep = low;
    }
    const TTriple linear = OklabToLinear({lightness, lab[1] * keep, lab[2] * keep});
    return RGBColor(FromLinear(linear[0]), FromLinear(linear[1]), FromLinear(linear[2]));
}

} // namespace

double ContrastRatio(TColor a, TColor b) {
    return RatioOfRgb(ColorToRGB(a), ColorToRGB(b));
}

TColor ReadableOn(TColor text, TColor background, double ratio) {
    const TColor ink = ColorToRGB(text);
    const TColor ground = ColorToRGB(background);
    // Even an unchanged colour comes back resolved, without its system flag.
    if (RatioOfRgb(ink, ground) >= ratio) return ink;
    const TTriple lab = ToOklab(ink);
    // Outward from the colour's own lightness, a thousandth at a time, darker and lighter
    // alike: the first step that reaches the ratio is the nearest colour.
    constexpr int Steps = 1000;
    for (int step = 1; step <= Steps; ++step) {
        const double delta = static_cast<double>(step) / Steps;
        TColor best = 0;
        double bestRatio = 0;
        for (const double lightness : {lab[0] - delta, lab[0] + delta}) {
            // Once one side runs past black or white the other goes on alone. From lightness 0.6,
            // step 50 tries 0.55 and 0.65, while step 500 has only 0.1 left.
            if (lightness < 0 || lightness > 1) continue;
            const TColor candidate = AtLightness(lab, lightness);
            // Measured after rounding to whole channels, so the colour returned is the one that
            // meets the ratio.
            const double candidateRatio = RatioOfRgb(candidate, ground);
            // When both directions pass at the same step the stronger contrast wins; on a tie the
            // darker one stays, being tried first.
            if (candidateRatio >= ratio && candidateRatio > bestRatio) {
                best = candidate;
                bestRatio = candidateRatio;
            }
        }
        // A real ratio is at least 1, so 0 can stand for no candidate at this step.
        if (bestRatio > 0) return best;
    }
    // Only a ratio above what black or white reach gets here.
    return RatioOfRgb(clBlack, ground) >= RatioOfRgb(clWhite, ground) ? clBlack : clWhite;
}

} // namespace gyrovant
