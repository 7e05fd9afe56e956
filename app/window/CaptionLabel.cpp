#include "app/window/CaptionLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace vexmoor {

void CaptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRectF area =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));

    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    QTextLayout layout(text(), font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    const Qt::Alignment align = alignment();
    qreal top = 0;
    if (align & Qt::AlignVCenter) top = (area.height() - height) / 2;
    if (align & Qt::AlignBottom) top = area.height() - height;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal width = std::min(line.naturalTextWidth(), area.width());
        qreal left = 0;
        if (align & Qt::AlignHCenter) left = (area.width() - width) / 2;
        if (align & Qt::AlignRight) left = area.width() - width;
        line.setPosition(QPointF(left, top + line.y()));
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, area.topLeft());
}

}  // namespace vexmoor
