#pragma once

#include <QColor>
#include <QPalette>

namespace vexmoor::testing {

// A dark desktop theme that sets only the main colours, as many do: the link colour stays
// Qt's default dark blue, which reads badly on the dark field background.
inline QPalette darkTheme() {
    QPalette dark;
    const QColor text(230, 230, 230);
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Link, QColor(0, 0, 255));
    return dark;
}

}  // namespace vexmoor::testing
