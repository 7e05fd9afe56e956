/*
 * Picks text colours by measured contrast: each colour is reduced to one luminance, two luminances
 * give a ratio, and the pickers compare ratios.
 */
#include "app/window/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace vexmoor {

namespace {

double linearChannel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color) {
    // Converting first lets a colour held in another model, such as HSV, yield its red, green and
    // blue; alpha plays no part.
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking max over min makes the argument order irrelevant, and 0.05 keeps the divisor above
    // zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableBlue(const QColor& preferred, const QColor& background) {
    if (contrastRatio(preferred, background) >= kReadableContrast) return preferred;
    const QColor darkBlue(0, 0, 255), lightBlue(102, 179, 255);
    // On black, dark blue reaches about 2.4 and light blue about 9.5, so light blue is returned; a
    // tie gives dark blue.
    return contrastRatio(darkBlue, background) >= contrastRatio(lightBlue, background) ? darkBlue
                                                                                       : lightBlue;
}

QColor readableTextOn(const QColor& background) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Black wins once the background's luminance passes about 0.18, where (L + 0.05) squared
    // equals 1.05 * 0.05.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

}  // namespace vexmoor
