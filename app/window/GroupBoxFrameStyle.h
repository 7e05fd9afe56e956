#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace vexmoor {

// Fusion's group box frame, painted from a table instead of the image the style loads.
//
// Fusion draws the frame by stretching a small translucent image from Qt's resources, and
// reading that image on the first paint loads every image-format plugin installed: about a
// millisecond before the window's first frame. The image is a uniform 9-slice (four 6 x 6
// corners, edges that repeat one row or column, one tint inside), so it is rebuilt here from
// that table and stretched by the same call, pixel for pixel what Fusion paints (a test
// compares both). Every other element is Fusion's own.
class GroupBoxFrameStyle : public QProxyStyle {
  public:
    GroupBoxFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // Whether a widget drawn in `style` has the frame this class paints: only Fusion's.
    static bool paintsFrameOf(const QStyle& style);

  private:
    mutable QPixmap frameImage_;  // built at the first paint
};

}  // namespace vexmoor
