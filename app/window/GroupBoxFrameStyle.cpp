#include "app/window/GroupBoxFrameStyle.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <array>
#include <cstdint>

namespace vexmoor {

namespace {

// The frame image of Qt 6's Fusion style, in ARGB: a transparent first row and column,
// then a grey outline, a faint inner shade and a faint tint inside. Corners are 6 x 6
// (top left, top right, bottom left, bottom right); between them every row of the top and
// bottom edges and every column of the side edges repeats one value, and the inside is one
// tint.
constexpr int kCorner = 6;
using Corner = std::array<std::uint32_t, kCorner * kCorner>;
constexpr std::uint32_t kClear = 0x00ffffff;
constexpr std::uint32_t kLine = 0x32757575;
constexpr std::uint32_t kShade = 0x07000000;
constexpr std::uint32_t kTint = 0x03000000;
constexpr std::array<Corner, 4> kCorners = {{
    {kClear, kClear,     kClear,     kClear,     kClear,     kClear,  //
     kClear, 0x0d272727, 0x345d5d5d, 0x346c6c6c, kLine,      kLine,   //
     kClear, 0x39626262, 0x1f5a5a5a, 0x0a000000, 0x08000000, kShade,  //
     kClear, 0x346c6c6c, 0x09000000, kTint,      kTint,      kTint,   //
     kClear, kLine,      0x08000000, kTint,      kTint,      kTint,   //
     kClear, kLine,      kShade,     kTint,      kTint,      kTint},  //
    {kClear, kClear, kClear,     kClear,     kClear,     kClear,      //
     kLine,  kLine,  kLine,      0x346c6c6c, 0x37666666, 0x0c151515,  //
     kShade, kShade, 0x08000000, 0x0a000000, 0x1e5e5e5e, 0x355b5b5b,  //
     kTint,  kTint,  kTint,      kTint,      0x09000000, 0x346c6c6c,  //
     kTint,  kTint,  kTint,      kTint,      0x08000000, kLine,       //
     kTint,  kTint,  kTint,      kTint,      kShade,     kLine},      //
    {kClear, kLine,      kShade,     kTint,      kTint,      kTint,   //
     kClear, kLine,      kShade,     kTint,      kTint,      kTint,   //
     kClear, kLine,      0x08000000, kTint,      kTint,      kTint,   //
     kClear, 0x346c6c6c, 0x09000000, kTint,      kTint,      kTint,   //
     kClear, 0x355b5b5b, 0x1e5e5e5e, 0x0a000000, 0x08000000, kShade,  //
     kClear, 0x0c151515, 0x37666666, 0x346c6c6c, kLine,      kLine},  //
    {kTint,  kTint,  kTint,      kTint,      kShade,     kLine,       //
     kTint,  kTint,  kTint,      kTint,      kShade,     kLine,       //
     kTint,  kTint,  kTint,      kTint,      0x08000000, kLine,       //
     kTint,  kTint,  kTint,      kTint,      0x09000000, 0x346c6c6c,  //
     kShade, kShade, 0x08000000, 0x0a000000, 0x1f5a5a5a, 0x39626262,  //
     kLine,  kLine,  kLine,      0x346c6c6c, 0x345d5d5d, 0x0d272727},
}};
// The rows of the top edge and the columns of the left one, then those of the bottom and
// the right, each from top or left.
constexpr std::array<std::uint32_t, kCorner> kNearEdge = {kClear, kLine, kShade,
                                                          kTint,  kTint, kTint};
constexpr std::array<std::uint32_t, kCorner> kFarEdge = {kTint, kTint, kTint, kTint, kShade, kLine};

// Fusion's distance from the title's line to the frame.
constexpr int kTopMargin = 3;

// The value at one position of an image of `size`: a corner's, an edge's, or the tint.
std::uint32_t frameValue(int x, int y, const QSize& size) {
    const bool left = x < kCorner, right = x >= size.width() - kCorner;
    const bool top = y < kCorner, bottom = y >= size.height() - kCorner;
    const int cornerX = right ? x - (size.width() - kCorner) : x;
    const int cornerY = bottom ? y - (size.height() - kCorner) : y;
    if ((left || right) && (top || bottom)) {
        const std::size_t corner = (bottom ? 2 : 0) + (right ? 1 : 0);
        return kCorners[corner][std::size_t(cornerY * kCorner + cornerX)];
    }
    if (top) return kNearEdge[std::size_t(y)];
    if (bottom) return kFarEdge[std::size_t(cornerY)];
    if (left) return kNearEdge[std::size_t(x)];
    if (right) return kFarEdge[std::size_t(cornerX)];
    return kTint;
}

// Fusion's image, 98 x 38, rebuilt from the table.
QPixmap frameImage() {
    const QSize size(98, 38);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = frameValue(x, y, size);
    }
    return QPixmap::fromImage(image);
}

}  // namespace

GroupBoxFrameStyle::GroupBoxFrameStyle() : QProxyStyle(QStringLiteral("fusion")) {}

bool GroupBoxFrameStyle::paintsFrameOf(const QStyle& style) {
    return style.name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0;
}

void GroupBoxFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's frame starts below the title, or just below the top of a box without one.
    int topMargin = kTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        topMargin += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                          option->fontMetrics.height());
    // Fusion's own stretching of the same pixels, in bands: the raster engine hands a blend
    // of more than about a hundred lines to a pool of threads, which costs more to start
    // than such a frame takes to paint. A band clips the same drawing, so every pixel is
    // computed as in one piece.
    if (frameImage_.isNull()) frameImage_ = frameImage();
    const QRect frame = option->rect.adjusted(0, topMargin, 0, 0);
    constexpr int kBandLines = 64;
    const QMargins corners(kCorner, kCorner, kCorner, kCorner);
    if (frame.height() <= kBandLines) {
        qDrawBorderPixmap(painter, frame, corners, frameImage_);
        return;
    }
    for (int top = frame.top(); top <= frame.bottom(); top += kBandLines) {
        painter->save();
        painter->setClipRect(QRect(frame.left(), top, frame.width(), kBandLines),
                             Qt::IntersectClip);
        qDrawBorderPixmap(painter, frame, corners, frameImage_);
        painter->restore();
    }
}

}  // namespace vexmoor
