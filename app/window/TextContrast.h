#pragma once

#include <QColor>

namespace vexmoor {

// The contrast of two opaque colours as the W3C accessibility guidelines measure it: the
// ratio of their relative luminances (each plus 0.05), from 1 (alike) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast at which ordinary text reads well.
inline constexpr double kReadableContrast = 4.5;

// The blue of text on background: preferred (the theme's link colour) where it reads well
// there, otherwise whichever of a dark and a light blue stands out more, so that the blue
// parameter fields stay blue and readable under a light or a dark theme.
QColor readableBlue(const QColor& preferred, const QColor& background);

// Black or white, whichever reads better on a fixed background colour.
QColor readableTextOn(const QColor& background);

}  // namespace vexmoor
