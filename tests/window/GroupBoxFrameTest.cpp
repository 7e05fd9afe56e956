// The group box frame painted from its table is Fusion's own, pixel for pixel.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <string>

#include "app/window/GroupBoxFrameStyle.h"
#include "tests/support/DarkTheme.h"

namespace vexmoor {
namespace {

struct Box {
    const char* title;
    QSize size;
    bool checkable;
};

QImage paintBox(const Box& shape, QStyle& style, const QPalette& palette) {
    QGroupBox box(QString::fromUtf8(shape.title));
    box.setStyle(&style);
    box.setPalette(palette);
    box.setCheckable(shape.checkable);
    box.resize(shape.size);
    return box.grab().toImage();
}

// "" for equal pictures, else where they first differ and how many pixels do.
std::string difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y)) continue;
            if (count++ == 0)
                first = QStringLiteral("at %1,%2: %3 instead of %4")
                            .arg(x)
                            .arg(y)
                            .arg(actual.pixel(x, y), 8, 16)
                            .arg(expected.pixel(x, y), 8, 16)
                            .toStdString();
        }
    }
    return count == 0 ? std::string() : first + ", " + std::to_string(count) + " pixels differ";
}

TEST(GroupBoxFrameStyle, PaintsWhatFusionPaints) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_NE(fusion, nullptr);
    GroupBoxFrameStyle table;
    const Box boxes[] = {
        {"Control (Контроль)", {249, 153}, false},  // the form's
        {"", {249, 153}, false},
        {"Checkable", {120, 60}, true},
        {"Tall", {90, 300}, false},  // a band of the frame ends at its last line
        {"", {70, 131}, false},      // two whole bands
        {"Just room", {40, 13 + 20}, false},
        {"", {13, 13}, false},
        {"Too small", {12, 30}, false},  // left to Fusion
        {"", {5, 5}, false},
    };
    for (const QPalette& palette : {fusion->standardPalette(), testing::darkTheme()}) {
        for (const Box& box : boxes) {
            SCOPED_TRACE(::testing::Message()
                         << box.title << " " << box.size.width() << "x" << box.size.height());
            EXPECT_EQ(difference(paintBox(box, table, palette), paintBox(box, *fusion, palette)),
                      "");
        }
    }
}

TEST(GroupBoxFrameStyle, StandsInForFusionOnly) {
    for (const QString& name : QStyleFactory::keys()) {
        const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        EXPECT_EQ(GroupBoxFrameStyle::paintsFrameOf(*style), name.toLower() == "fusion")
            << name.toStdString();
    }
}

}  // namespace
}  // namespace vexmoor
